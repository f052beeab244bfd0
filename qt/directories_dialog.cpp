/*
 * Builds the page where a scan is prepared and passes the user's choices on to the core model and
 * the preferences. Picking a mode changes the core model and refills the scan type list; picking a
 * scan type writes the preference and updates the options. Folders reach the core from the
 * chooser, the recent list or a drop, and the recent list in turn feeds the add button's menu.
 * Results and folder selections are loaded and saved through file dialogs in which cancelling
 * changes nothing.
 */
#include "qt/directories_dialog.h"

#include "core/app/fennikin.h"
#include "core/scan/scanner.h"
#include "qt/app.h"
#include "qt/directories_model.h"
#include "qt/main_window.h"
#include "qt/platform.h"
#include "qt/results_window.h"
#include "qtlib/actions.h"
#include "qtlib/layout.h"
#include "qtlib/radio_box.h"
#include "qtlib/recent.h"
#include "qtlib/screen.h"
#include "qtlib/text_conversion.h"
#include "tscommon/translation.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace fkqt {

namespace {

QString ui(const char* text) {
  return qtlib::to_qstring(tscommon::tr(text, "ui"));
}

const QString DIRECTORIES_EXTENSION = QStringLiteral(".fennikindirs");

// The scan types the combo box offers in a mode, in order.
std::vector<core::ScanOption> scan_options(const core::ModeProfile& profile, AppMode mode) {
  // make_scanner may be empty, so it is tested before the call. The scanner made here is used for
  // nothing but its list of options.
  if (profile.make_scanner)
    return profile.make_scanner()->get_scan_options();
  // A mode whose scanner is not installed yet still shows its choices; a scan then says why it
  // cannot start.
  if (mode == AppMode::Picture)
    return {{core::ScanType::FuzzyBlock, tscommon::tr("Contents")},
            {core::ScanType::ExifTimestamp, tscommon::tr("EXIF Timestamp")}};
  return {};
}

} // namespace

// The order of the steps matters. setupMenu connects a button that setupUi makes, and the recent
// menus further down need the actions and menuLoadRecent_ from setupMenu. The scan type list is
// filled and the buttons are set before the signals are connected, so this start-up work triggers
// none of the handlers connected below.
DirectoriesDialog::DirectoriesDialog(Fennikin& app, QWidget* parent)
    : QMainWindow(parent), app_(app) {
  lastAddedFolder = INITIAL_FOLDER_IN_DIALOGS();
  recentFolders = new qtlib::Recent(&app_, app_.prefs().recentFolders);
  setupUi();
  setupMenu();
  if (app_.prefs().directoriesWindowRect)
    setGeometry(*app_.prefs().directoriesWindowRect);
  else
    qtlib::moveToScreenCenter(*this);
  _updateScanTypeList();

  // The model makes itself the view's model in its constructor. That has to happen before the
  // header calls for sections 0 and 1, which need existing sections, and before the selection
  // model is used below.
  directoriesModel = new DirectoriesModel(app_.model().directory_tree(), *treeView);
  directoriesDelegate_ = new DirectoriesDelegate(this);
  treeView->setItemDelegate(directoriesDelegate_);
  treeView->header()->setStretchLastSection(false);
  treeView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  treeView->header()->setSectionResizeMode(1, QHeaderView::Fixed);
  treeView->header()->resizeSection(1, 100);

  // These menus drop down from the two buttons. Each starts with the action that opens a chooser,
  // so the chooser stays within reach once a click shows the menu instead.
  menuRecentResults_ = new QMenu(this);
  menuRecentResults_->addAction(actionLoadResults);
  menuRecentResults_->addSeparator();
  app_.recentResults().addMenu(menuLoadRecent_);
  app_.recentResults().addMenu(menuRecentResults_);
  menuRecentFolders_ = new QMenu(this);
  menuRecentFolders_->addAction(actionAddFolder);
  menuRecentFolders_->addSeparator();
  recentFolders->addMenu(menuRecentFolders_);

  _updateAddButton();
  _updateLoadResultsButton();
  _updateRemoveButton();
  _updateActionsState();

  connect(appModeRadioBox, &qtlib::RadioBox::itemSelected, this,
          &DirectoriesDialog::appModeButtonSelected);
  connect(scanTypeComboBox, &QComboBox::currentIndexChanged, this,
          &DirectoriesDialog::scanTypeChanged);
  connect(scanButton, &QPushButton::clicked, this, &DirectoriesDialog::scanButtonClicked);
  connect(removeFolderButton, &QPushButton::clicked, this,
          &DirectoriesDialog::removeFolderButtonClicked);
  // With a menu set, a click opens the menu; without one, it goes straight to the chooser. The
  // test keeps the two from happening together. The load button works the same way.
  connect(addFolderButton, &QPushButton::clicked, this, [this] {
    if (!addFolderButton->menu())
      actionAddFolder->trigger();
  });
  connect(loadResultsButton, &QPushButton::clicked, this, [this] {
    if (!loadResultsButton->menu())
      actionLoadResults->trigger();
  });
  connect(treeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &DirectoriesDialog::_updateRemoveButton);
  // A model reset clears the selection without emitting selectionChanged, so the button would stay
  // enabled with nothing selected if resets were not watched too.
  connect(directoriesModel, &QAbstractItemModel::modelReset, this,
          &DirectoriesDialog::_updateRemoveButton);
  connect(&app_.recentResults(), &qtlib::Recent::itemsChanged, this,
          &DirectoriesDialog::_updateLoadResultsButton);
  connect(recentFolders, &qtlib::Recent::itemsChanged, this, &DirectoriesDialog::_updateAddButton);
  connect(recentFolders, &qtlib::Recent::mustOpenItem, this, [this](const QString& folder) {
    app_.model().add_directory(qtlib::from_qstring(folder));
  });
  // The model has already added the dropped folders to the core when this arrives, so only the
  // recent list is left to update.
  connect(directoriesModel, &DirectoriesModel::foldersAdded, this,
          [this](const QStringList& paths) {
            for (const QString& path : paths)
              recentFolders->insertItem(path);
          });
  connect(&app_, &Fennikin::willSavePrefs, this, &DirectoriesDialog::appWillSavePrefs);
}

void DirectoriesDialog::setupUi() {
  setWindowTitle(QString::fromUtf8(Fennikin::NAME));
  resize(420, 338);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 0, 4, 0);
  layout->setSpacing(0);

  auto* modeLabel = new QLabel(ui("Application Mode:"), central);
  appModeRadioBox =
      new qtlib::RadioBox(central, {ui("Standard"), ui("Music"), ui("Picture")}, /*spread=*/false);
  auto* modeRow = qtlib::horizontalWrap({modeLabel, appModeRadioBox, {}});
  modeRow->setContentsMargins(0, 6, 0, 2);
  modeRow->setSpacing(8);
  layout->addLayout(modeRow);

  auto* scanTypeLabel = new QLabel(ui("Scan Type:"), central);
  scanTypeComboBox = new QComboBox(central);
  scanTypeComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  scanTypeComboBox->setMaximumWidth(400);
  showPreferencesButton = new QPushButton(ui("More Options"), central);
  auto* scanTypeRow =
      qtlib::horizontalWrap({scanTypeLabel, scanTypeComboBox, showPreferencesButton, {}});
  // The combo box takes the room up to its maximum, the trailing space the rest.
  scanTypeLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  showPreferencesButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The indexes count the entries given to horizontalWrap: 1 is the combo box, 3 the trailing
  // space. Adding a widget to the row shifts them.
  scanTypeRow->setStretch(1, 1);
  scanTypeRow->setStretch(3, 1);
  scanTypeRow->setContentsMargins(0, 2, 0, 6);
  scanTypeRow->setSpacing(8);
  layout->addLayout(scanTypeRow);

  auto* prompt = new QLabel(ui("Select folders to scan and press \"Scan\"."), central);
  prompt->setContentsMargins(0, 2, 0, 4);
  layout->addWidget(prompt);

  treeView = new QTreeView(central);
  treeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  treeView->setSelectionBehavior(QAbstractItemView::SelectRows);
  treeView->setAcceptDrops(true);
  // Folders can be dragged in, but rows cannot be dragged out or moved. The model ignores the row
  // under the pointer, so a drop adds folders and replaces none despite the overwrite mode.
  treeView->setDragDropMode(QAbstractItemView::DropOnly);
  treeView->setDragDropOverwriteMode(true);
  treeView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::SelectedClicked);
  treeView->setUniformRowHeights(true);
  layout->addWidget(treeView, 1);

  removeFolderButton = new QPushButton(central);
  removeFolderButton->setIcon(QIcon(QStringLiteral(":/minus")));
  // The shortcut belongs to the button, so Delete does nothing while the button is disabled for
  // want of a selection.
  removeFolderButton->setShortcut(QKeySequence(QKeySequence::Delete));
  removeFolderButton->setToolTip(ui("Remove the selected folders"));
  addFolderButton = new QPushButton(central);
  addFolderButton->setIcon(QIcon(QStringLiteral(":/plus")));
  addFolderButton->setToolTip(ui("Add a folder to scan"));
  loadResultsButton = new QPushButton(ui("Load Results"), central);
  scanButton = new QPushButton(ui("Scan"), central);
  scanButton->setDefault(true);
  auto* buttonRow = qtlib::horizontalWrap(
      {removeFolderButton, addFolderButton, {}, loadResultsButton, scanButton});
  buttonRow->setContentsMargins(0, 6, 0, 6);
  layout->addLayout(buttonRow);
  setCentralWidget(central);
}

void DirectoriesDialog::setupMenu() {
  // createActions receives the addresses of the member pointers and fills them in. What follows,
  // here and in the constructor, relies on those pointers.
  qtlib::createActions(
      {
          {QStringLiteral("actionLoadResults"),
           &actionLoadResults,
           QStringLiteral("Ctrl+L"),
           {},
           ui("Load Results..."),
           [this] { loadResultsTriggered(); }},
          {QStringLiteral("actionShowResultsWindow"),
           &actionShowResultsWindow,
           {},
           {},
           ui("Scan Results"),
           [this] { app_.showResultsWindow(); }},
          {QStringLiteral("actionAddFolder"),
           &actionAddFolder,
           {},
           {},
           ui("Add Folder..."),
           [this] { addFolderTriggered(); }},
          {QStringLiteral("actionLoadDirectories"),
           &actionLoadDirectories,
           {},
           {},
           ui("Load Directories..."),
           [this] { loadDirectoriesTriggered(); }},
          {QStringLiteral("actionSaveDirectories"),
           &actionSaveDirectories,
           {},
           {},
           ui("Save Directories..."),
           [this] { saveDirectoriesTriggered(); }},
      },
      *this);
  specific_actions = {actionLoadDirectories, actionSaveDirectories};
  addAction(actionLoadResults);
  connect(showPreferencesButton, &QPushButton::clicked, app_.actionPreferences, &QAction::trigger);
  showPreferencesButton->setEnabled(app_.actionPreferences->isEnabled());
  connect(app_.actionPreferences, &QAction::changed, this,
          [this] { showPreferencesButton->setEnabled(app_.actionPreferences->isEnabled()); });

  // The menus belong to the main window but are filled here, so the window and the application's
  // actions must exist before this page is made.
  MainWindow& window = app_.main_window();
  window.menuFile->addAction(actionLoadResults);
  menuLoadRecent_ = window.menuFile->addMenu(ui("Load Recent Results"));
  window.menuFile->addSeparator();
  window.menuFile->addAction(app_.actionClearPictureCache);
  window.menuFile->addSeparator();
  window.menuFile->addAction(actionLoadDirectories);
  window.menuFile->addAction(actionSaveDirectories);
  window.menuFile->addSeparator();
  window.menuFile->addAction(app_.actionQuit);
  window.menuView->addAction(app_.actionDirectoriesWindow);
  window.menuView->addAction(actionShowResultsWindow);
  window.menuView->addAction(app_.actionIgnoreList);
  window.menuView->addAction(app_.actionExcludeList);
  window.menuView->addSeparator();
  window.menuView->addAction(app_.actionPreferences);
  window.menuHelp->addAction(app_.actionShowHelp);
  window.menuHelp->addAction(app_.actionOpenDebugLog);
  window.menuHelp->addAction(app_.actionAbout);
  window.menubar->addMenu(window.menuFile);
  window.menubar->addMenu(window.menuView);
  window.menubar->addMenu(window.menuHelp);
}

AppMode DirectoriesDialog::appMode() const {
  return front_end_mode(app_.model().app_mode());
}

// Refills the combo box for the current mode and selects the stored scan type. Filling it emits
// currentIndexChanged; the flag makes scanTypeChanged ignore that, as otherwise the first item
// added would overwrite the stored type. The options are updated explicitly at the end because
// that handler was held off.
void DirectoriesDialog::_updateScanTypeList() {
  fillingScanTypes_ = true;
  scanTypeComboBox->clear();
  const AppMode mode = appMode();
  const core::ScanType stored = app_.prefs().get_scan_type(mode);
  int current = 0;
  for (const core::ScanOption& option : scan_options(app_.model().mode(), mode)) {
    // count() is taken before the item is added, so it is the index the item will get. With the
    // picture mode's fallback list and ExifTimestamp stored, FuzzyBlock goes in at 0, then count()
    // is 1 and current becomes 1. A stored type that is not offered leaves current at 0 and the
    // preference untouched.
    if (option.scan_type == stored)
      current = scanTypeComboBox->count();
    scanTypeComboBox->addItem(qtlib::to_qstring(option.label), static_cast<int>(option.scan_type));
  }
  scanTypeComboBox->setCurrentIndex(current);
  fillingScanTypes_ = false;
  app_._update_options();
}

void DirectoriesDialog::scanTypeChanged(int index) {
  if (fillingScanTypes_ || index < 0)
    return;
  // The type comes from the item's data and not from the index, since the same index can mean
  // another type in another mode.
  app_.prefs().set_scan_type(
      appMode(), static_cast<core::ScanType>(scanTypeComboBox->itemData(index).toInt()));
  app_._update_options();
}

// The index follows the order of the labels given to the radio box in setupUi: 2 is Picture, 1 is
// Music and anything else Standard. set_app_mode must come before the list is rebuilt, because the
// list is built from the core's current mode.
void DirectoriesDialog::appModeButtonSelected(int index) {
  const core::AppMode mode = index == 2   ? core::AppMode::Picture
                             : index == 1 ? core::AppMode::Music
                                          : core::AppMode::Standard;
  if (mode == app_.model().app_mode())
    return;
  app_.model().set_app_mode(mode);
  _updateScanTypeList();
}

void DirectoriesDialog::addFolderTriggered() {
  const QString folder =
      QFileDialog::getExistingDirectory(this, ui("Select a folder to add to the scanning list"),
                                        lastAddedFolder, QFileDialog::ShowDirsOnly);
  if (folder.isEmpty())
    return;
  // Folders added by a drop or from the recent menu do not change where the chooser opens.
  lastAddedFolder = folder;
  app_.model().add_directory(qtlib::from_qstring(folder));
  recentFolders->insertItem(folder);
}

// The nodes to remove are those the model last passed to the tree on a selection change; the view
// is not asked.
void DirectoriesDialog::removeFolderButtonClicked() {
  app_.model().directory_tree().remove_selected();
}

void DirectoriesDialog::loadResultsTriggered() {
  const QString file = QFileDialog::getOpenFileName(
      this, ui("Select a results file to load"), {},
      ui("Fennikin Results (*.fennikin)") + QStringLiteral(";;") + ui("All Files (*.*)"));
  if (file.isEmpty())
    return;
  app_.model().load_from(qtlib::qstring_to_path(file));
  app_.recentResults().insertItem(file);
}

void DirectoriesDialog::loadDirectoriesTriggered() {
  const QString file = QFileDialog::getOpenFileName(
      this, ui("Select a directories file to load"), {},
      ui("Fennikin Directories (*.fennikindirs)") + QStringLiteral(";;") + ui("All Files (*.*)"));
  if (file.isEmpty())
    return;
  app_.model().load_directories(qtlib::qstring_to_path(file));
}

void DirectoriesDialog::saveDirectoriesTriggered() {
  QString file = QFileDialog::getSaveFileName(this, ui("Select a file to save your directories to"),
                                              {}, ui("Fennikin Directories (*.fennikindirs)"));
  if (file.isEmpty())
    return;
  // A name typed as "music" is saved as "music.fennikindirs"; one that already has the ending is
  // kept.
  if (!file.endsWith(DIRECTORIES_EXTENSION))
    file += DIRECTORIES_EXTENSION;
  app_.model().save_directories_as(qtlib::qstring_to_path(file));
}

void DirectoriesDialog::scanButtonClicked() {
  if (app_.model().results().is_modified() &&
      !app_.confirm(ui("Start a new scan"),
                    ui("You have unsaved results, do you really want to continue?")))
    return;
  app_.model().start_scanning();
}

// Refusing ignores the event, which keeps the window open and the application running. Otherwise
// the event is accepted and shutdown is called, so closing this page ends the application and not
// just the page.
void DirectoriesDialog::closeEvent(QCloseEvent* event) {
  if (app_.model().results().is_modified() &&
      !app_.confirm(ui("Unsaved results"),
                    ui("You have unsaved results, do you really want to quit?"))) {
    event->ignore();
    return;
  }
  event->accept();
  app_.shutdown();
}

void DirectoriesDialog::_updateActionsState() {
  actionShowResultsWindow->setEnabled(app_.resultWindow() != nullptr);
}

// Setting a null menu takes the old one off, which returns the button to acting on a plain click.
// It is called again whenever the recent list changes, so the button switches over with the first
// folder.
void DirectoriesDialog::_updateAddButton() {
  addFolderButton->setMenu(recentFolders->isEmpty() ? nullptr : menuRecentFolders_);
}

void DirectoriesDialog::_updateLoadResultsButton() {
  loadResultsButton->setMenu(app_.recentResults().isEmpty() ? nullptr : menuRecentResults_);
}

void DirectoriesDialog::_updateRemoveButton() {
  removeFolderButton->setEnabled(treeView->selectionModel() &&
                                 treeView->selectionModel()->hasSelection());
}

// The counterpart of the setGeometry call in the constructor, which centres the page on the screen
// when no rectangle was stored.
void DirectoriesDialog::appWillSavePrefs() {
  app_.prefs().directoriesWindowRect = geometry();
}

} // namespace fkqt
