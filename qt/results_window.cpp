/*
 * Puts the results table, its buttons, menus and status line into one window and passes the user's
 * commands to the application model. The constructor makes the actions, the widgets and the menus,
 * then the table model that needs the view, and then connects the signals. The two display toggles
 * exist both as a menu action and as a check box; either one sets the table model, whose answer is
 * written back to both. Window position and column layout are handed over on closing and whenever
 * the controller announces that preferences will be saved.
 */
#include "qt/results_window.h"

#include <cassert>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/app/fennikin.h"
#include "core/gui/prioritize_dialog.h"
#include "core/gui/result_table.h"
#include "qt/me/results_model.h"
#include "qt/pe/results_model.h"
#include "qt/preferences.h"
#include "qt/prioritize_dialog.h"
#include "qt/results_view.h"
#include "qt/se/results_model.h"
#include "qt/stats_label.h"
#include "qt/ui_text.h"
#include "qtlib/actions.h"
#include "qtlib/recent.h"
#include "qtlib/screen.h"
#include "qtlib/search_edit.h"
#include "qtlib/text_conversion.h"
#include "qtlib/trans.h"

namespace fkqt {

namespace {

// The rename command opens the editor in this column, so it must be the position of the name in
// the mode's column list: other columns are not editable.
constexpr int NAME_COLUMN = 1;
const QString RESULTS_EXTENSION = QStringLiteral(".fennikin");

// The switch has no default, so that a compiler can warn when a new mode is not handled. The
// return after it serves a value outside the enumeration, which gets the standard model.
std::unique_ptr<ResultsModel> makeResultsModel(core::AppMode mode, core::gui::ResultTable& table,
                                               const Preferences& prefs, ResultsView& view) {
  switch (mode) {
  case core::AppMode::Standard:
    return std::make_unique<se::ResultsModel>(table, prefs, view);
  case core::AppMode::Music:
    return std::make_unique<me::ResultsModel>(table, prefs, view);
  case core::AppMode::Picture:
    return std::make_unique<pe::ResultsModel>(table, prefs, view);
  }
  return std::make_unique<se::ResultsModel>(table, prefs, view);
}

void addIfPresent(QMenu& menu, QAction* action) {
  if (action)
    menu.addAction(action);
}

} // namespace

ResultWindow::ResultWindow(ResultsHost& host, QWidget* parent) : QMainWindow(parent), app_(&host) {
  // The order of these three matters: setupUi gives the table view an action made by setupActions,
  // and setupMenus hangs the popup on a button made by setupUi.
  setupActions();
  setupUi();
  setupMenus();

  core::gui::ResultTable* table = app_->model().result_table();
  assert(table && "the results page is made for the coordinator's result table");
  resultsModel_ = makeResultsModel(app_->model().app_mode(), *table, app_->prefs(), *resultsView_);
  stats_ = new StatsLabel(app_->model().stats_label(), *statusLabel_);
  // Reads the columns through resultsModel_, so it cannot move up into setupMenus.
  fillColumnsMenu();

  connect(menuColumns, &QMenu::triggered, this, &ResultWindow::columnToggled);
  // The signal carries an invalid index, which is ignored here because opening works on the
  // selection. Going through the action means that a double click does nothing while the action is
  // disabled.
  connect(resultsView_, &ResultsView::doubleClicked, this,
          [this] { actionOpenSelected->trigger(); });
  connect(resultsView_, &ResultsView::spacePressed, this,
          [this] { app_->model().toggle_selected_mark_state(); });
  connect(detailsButton, &QPushButton::clicked, actionDetails, &QAction::trigger);
  // clicked comes from the user and not from setChecked, so the handlers can write the state back
  // to the boxes without being called again.
  connect(dupesOnlyCheckBox, &QCheckBox::clicked, this, &ResultWindow::powerMarkerTriggered);
  connect(deltaValuesCheckBox, &QCheckBox::clicked, this, &ResultWindow::deltaTriggered);
  connect(searchField_, &qtlib::SearchEdit::searchChanged, this,
          [this] { app_->model().apply_filter(qtlib::from_qstring(searchField_->text())); });
  // The notifier is known only as a QObject, so the signal has to be named by text. Such a
  // connection is checked at run time, not by the compiler, which is why the result is asserted.
  const bool connected =
      connect(&app_->prefsNotifier(), SIGNAL(willSavePrefs()), this, SLOT(appWillSavePrefs()));
  assert(connected && "the controller announces willSavePrefs");
  (void)connected;

  restoreWindowGeometry();
}

ResultWindow::~ResultWindow() = default;

void ResultWindow::setupActions() {
  core::Fennikin& model = app_->model();
  // Each entry names the member that receives the action, its shortcut, its text and its handler.
  // The handlers run long after this function has ended; capturing `model` by reference still
  // holds, because it refers to the controller's object and not to a local one.
  const std::vector<qtlib::ActionSpec> actions = {
      {"actionDetails", &actionDetails, "Ctrl+I", "", trui("Details"),
       [this] { app_->show_details(); }},
      {"actionActions", &actionActions, "", "", trui("Actions"),
       [this] {
         showActionsPopup(actionsButton->mapToGlobal(actionsButton->rect().bottomLeft()));
       }},
      {"actionPowerMarker", &actionPowerMarker, "Ctrl+1", "", trui("Show Dupes Only"), nullptr},
      {"actionDelta", &actionDelta, "Ctrl+2", "", trui("Show Delta Values"), nullptr},
      {"actionDeleteMarked", &actionDeleteMarked, "Ctrl+D", "",
       trui("Send Marked to Recycle Bin..."), [&model] { model.delete_marked(); }},
      {"actionMoveMarked", &actionMoveMarked, "Ctrl+M", "", trui("Move Marked to..."),
       [&model] { model.copy_or_move_marked(/*copy=*/false); }},
      {"actionCopyMarked", &actionCopyMarked, "Ctrl+Shift+M", "", trui("Copy Marked to..."),
       [&model] { model.copy_or_move_marked(/*copy=*/true); }},
      {"actionRemoveMarked", &actionRemoveMarked, "Ctrl+R", "", trui("Remove Marked from Results"),
       [&model] { model.remove_marked(); }},
      {"actionReprioritize", &actionReprioritize, "", "", trui("Re-Prioritize Results..."),
       [this] { reprioritizeTriggered(); }},
      {"actionRemoveSelected", &actionRemoveSelected, "Ctrl+Del", "",
       trui("Remove Selected from Results"), [&model] { model.remove_selected(); }},
      {"actionIgnoreSelected", &actionIgnoreSelected, "Ctrl+Shift+Del", "",
       trui("Add Selected to Ignore List"), [&model] { model.add_selected_to_ignore_list(); }},
      {"actionMakeSelectedReference", &actionMakeSelectedReference, "Ctrl+Space", "",
       trui("Make Selected into Reference"), [&model] { model.make_selected_reference(); }},
      {"actionOpenSelected", &actionOpenSelected, "Ctrl+O", "",
       trui("Open Selected with Default Application"), [&model] { model.open_selected(); }},
      {"actionRevealSelected", &actionRevealSelected, "Ctrl+Shift+O", "",
       trui("Open Containing Folder of Selected"), [&model] { model.reveal_selected(); }},
      {"actionRenameSelected", &actionRenameSelected, "F2", "", trui("Rename Selected"),
       [this] { renameTriggered(); }},
      {"actionMarkAll", &actionMarkAll, "Ctrl+A", "", trui("Mark All"),
       [&model] { model.mark_all(); }},
      {"actionMarkNone", &actionMarkNone, "Ctrl+Shift+A", "", trui("Mark None"),
       [&model] { model.mark_none(); }},
      {"actionInvertMarking", &actionInvertMarking, "Ctrl+Alt+A", "", trui("Invert Marking"),
       [&model] { model.mark_invert(); }},
      {"actionMarkSelected", &actionMarkSelected, "Space", "", trui("Mark Selected"),
       [&model] { model.toggle_selected_mark_state(); }},
      {"actionExportToHTML", &actionExportToHTML, "", "", trui("Export To HTML"),
       [this, &model] {
         // The column list must reach the model before the export starts, or the export would not
         // follow the current layout.
         passExportColumns();
         model.export_to_xhtml();
       }},
      {"actionExportToCSV", &actionExportToCSV, "", "", trui("Export To CSV"),
       [this, &model] {
         passExportColumns();
         model.export_to_csv();
       }},
      {"actionSaveResults", &actionSaveResults, "Ctrl+S", "", trui("Save Results..."),
       [this] { saveResultsTriggered(); }},
      {"actionInvokeCustomCommand", &actionInvokeCustomCommand, "Ctrl+Alt+I", "",
       trui("Invoke Custom Command"), [this] { app_->invokeCustomCommand(); }},
  };
  qtlib::createActions(actions, *this);
  // The slots can be read only after createActions has filled them.
  for (const qtlib::ActionSpec& spec : actions)
    specific_actions.append(*spec.slot);
  actionPowerMarker->setCheckable(true);
  actionDelta->setCheckable(true);
  // The two toggles have no handler in the table above, since they need the checked state that
  // triggered carries. As with the check boxes, setChecked does not emit triggered, so writing the
  // state back causes no loop.
  connect(actionPowerMarker, &QAction::triggered, this, &ResultWindow::powerMarkerTriggered);
  connect(actionDelta, &QAction::triggered, this, &ResultWindow::deltaTriggered);
}

void ResultWindow::setupUi() {
  setWindowTitle(qtlib::fill(trui("{} Results"), {qtlib::to_qstring(core::Fennikin::NAME)}));
  resize(630, 514);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(8);
  actionsButton = new QPushButton(trui("Actions"), central);
  detailsButton = new QPushButton(trui("Details"), central);
  dupesOnlyCheckBox = new QCheckBox(trui("Dupes Only"), central);
  deltaValuesCheckBox = new QCheckBox(trui("Delta Values"), central);
  searchField_ = new qtlib::SearchEdit(central);
  searchField_->setMaximumWidth(300);
  top->addWidget(actionsButton);
  top->addWidget(detailsButton);
  top->addWidget(dupesOnlyCheckBox);
  top->addWidget(deltaValuesCheckBox);
  top->addStretch();
  top->addWidget(searchField_);
  top->addSpacing(8);
  layout->addLayout(top);

  resultsView_ = new ResultsView(central);
  resultsView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  resultsView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Enabled before the model comes, so that its sort indicator does not sort the fresh results.
  resultsView_->setSortingEnabled(true);
  resultsView_->setWordWrap(false);
  resultsView_->verticalHeader()->setVisible(false);
  resultsView_->setContextMenuPolicy(Qt::CustomContextMenu);
  QHeaderView* header = resultsView_->horizontalHeader();
  header->setHighlightSections(false);
  // The user may drag columns into another order. Qt keeps numbering them by their original
  // position for the model, so sorting and NAME_COLUMN are not affected.
  header->setSectionsMovable(true);
  header->setStretchLastSection(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  layout->addWidget(resultsView_);
  setCentralWidget(central);

  // The space bar marks only while the table has the focus: elsewhere it presses buttons and
  // types spaces.
  actionMarkSelected->setShortcutContext(Qt::WidgetShortcut);
  // A shortcut limited to its widget works only for widgets that hold the action; being in the
  // Mark menu would not make the space bar work in the table.
  resultsView_->addAction(actionMarkSelected);
  connect(resultsView_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // For a scrolling view the position is relative to the viewport. Mapping it from the view
    // itself would shift the menu by the height of the header.
    showActionsPopup(resultsView_->viewport()->mapToGlobal(pos));
  });

  statusLabel_ = new QLabel(this);
  statusBar()->addWidget(statusLabel_, 1);
  statusBar()->setSizeGripEnabled(true);
}

void ResultWindow::setupMenus() {
  const ControllerActions controller = app_->controllerActions();
  QMenuBar* bar = menuBar();
  menuFile = bar->addMenu(trui("File"));
  menuMark = bar->addMenu(trui("Mark"));
  menuActions = bar->addMenu(trui("Actions"));
  menuColumns = bar->addMenu(trui("Columns"));
  menuView = bar->addMenu(trui("View"));
  menuHelp = bar->addMenu(trui("Help"));

  // Fills both the menu bar's Actions menu and the popup with the same QAction objects, so a
  // change to an action's text or enabled state shows in both. Only the first of them offers
  // Re-Prioritize.
  const auto fillActions = [this](QMenu& menu, bool with_reprioritize) {
    menu.addAction(actionDeleteMarked);
    menu.addAction(actionMoveMarked);
    menu.addAction(actionCopyMarked);
    menu.addAction(actionRemoveMarked);
    if (with_reprioritize)
      menu.addAction(actionReprioritize);
    menu.addSeparator();
    menu.addAction(actionRemoveSelected);
    menu.addAction(actionIgnoreSelected);
    menu.addAction(actionMakeSelectedReference);
    menu.addSeparator();
    menu.addAction(actionOpenSelected);
    menu.addAction(actionRevealSelected);
    menu.addAction(actionInvokeCustomCommand);
    menu.addAction(actionRenameSelected);
  };
  fillActions(*menuActions, /*with_reprioritize=*/true);
  actionsPopup = new QMenu(this);
  fillActions(*actionsPopup, /*with_reprioritize=*/false);
  // The button now opens the popup by itself when pressed. The same menu object also serves as the
  // context menu of the table.
  actionsButton->setMenu(actionsPopup);

  menuMark->addActions({actionMarkAll, actionMarkNone, actionInvertMarking, actionMarkSelected});

  menuView->addAction(actionDetails);
  menuView->addSeparator();
  menuView->addActions({actionPowerMarker, actionDelta});
  menuView->addSeparator();
  addIfPresent(*menuView, controller.showOptions);

  addIfPresent(*menuHelp, controller.showHelp);
  addIfPresent(*menuHelp, controller.openDebugLog);
  addIfPresent(*menuHelp, controller.showAbout);

  menuFile->addActions({actionSaveResults, actionExportToHTML, actionExportToCSV});
  menuFile->addSeparator();
  addIfPresent(*menuFile, controller.quit);
}

// Each entry stores its index in menu_items(), and the reset entry stores -1, which columnToggled
// uses to tell them apart. With two optional columns the stored values are 0, 1 and, after the
// separator, -1. Clearing first keeps a repeated call from doubling the entries.
void ResultWindow::fillColumnsMenu() {
  menuColumns->clear();
  const auto items = resultsModel_->resultTable().columns().menu_items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    QAction* entry = menuColumns->addAction(qtlib::to_qstring(items[i].first));
    entry->setCheckable(true);
    entry->setChecked(items[i].second);
    entry->setData(static_cast<int>(i));
  }
  menuColumns->addSeparator();
  menuColumns->addAction(trui("Reset to Defaults"))->setData(-1);
}

void ResultWindow::columnToggled(QAction* entry) {
  tscommon::gui::Columns& columns = resultsModel_->resultTable().columns();
  const int index = entry->data().toInt();
  if (index >= 0) {
    // Qt has already flipped the check mark by now. It is set again from the value the columns
    // return, so that the menu shows their state and not merely the click.
    entry->setChecked(columns.toggle_menu_item(static_cast<std::size_t>(index)));
    return;
  }
  columns.reset_to_defaults();
  const auto items = columns.menu_items();
  for (QAction* action : menuColumns->actions()) {
    const int item = action->data().toInt();
    // The separator has no data, which toInt turns into 0, the same number as the first column.
    // The checkable test keeps it out, and the reset entry as well; the size test guards the
    // lookup.
    if (action->isCheckable() && item >= 0 && static_cast<std::size_t>(item) < items.size())
      action->setChecked(items[static_cast<std::size_t>(item)].second);
  }
}

// The state is read back instead of using `checked`, so the action and the check box show what the
// table really holds, whichever of the two was clicked.
void ResultWindow::powerMarkerTriggered(bool checked) {
  resultsModel_->set_power_marker(checked);
  const bool state = resultsModel_->power_marker();
  actionPowerMarker->setChecked(state);
  dupesOnlyCheckBox->setChecked(state);
}

void ResultWindow::deltaTriggered(bool checked) {
  resultsModel_->set_delta_values(checked);
  const bool state = resultsModel_->delta_values();
  actionDelta->setChecked(state);
  deltaValuesCheckBox->setChecked(state);
}

// Starts editing the name in the current row, whatever cell of it is current; without a current
// row nothing happens. The new name itself arrives later, in ResultsModel::_setData.
void ResultWindow::renameTriggered() {
  const QModelIndex current = resultsView_->currentIndex();
  if (!current.isValid())
    return;
  const QModelIndex cell = resultsModel_->index(current.row(), NAME_COLUMN);
  // Making the cell current also selects its row. The rename acts on the selection, so this has to
  // come before the editor opens.
  resultsView_->setCurrentIndex(cell);
  resultsView_->edit(cell);
}

void ResultWindow::reprioritizeTriggered() {
  // Declared before the dialog so that it is destroyed after it: the dialog's destructor still
  // calls the model to unregister itself. On Cancel the model is dropped and no re-prioritization
  // is performed.
  const std::unique_ptr<core::gui::PrioritizeDialog> model =
      app_->model().create_prioritize_dialog();
  PrioritizeDialog dialog(*model, this);
  if (dialog.exec() == QDialog::Accepted)
    model->perform_reprioritization();
}

// Hands over the visible columns in their present order, without the mark column. If the order is
// marked, name, folder, size and the folder is hidden, the export gets name and size.
void ResultWindow::passExportColumns() {
  std::vector<core::Fennikin::ExportColumn> columns;
  for (const tscommon::gui::Column* column :
       resultsModel_->resultTable().columns().ordered_columns()) {
    if (column->visible && column->name != "marked")
      columns.push_back({column->name, column->display});
  }
  app_->model().set_export_columns(std::move(columns));
}

void ResultWindow::saveResultsTriggered() {
  const QString name =
      QFileDialog::getSaveFileName(this, trui("Select a file to save your results to"), QString(),
                                   trui("Fennikin Results (*.fennikin)"));
  // An empty name means that the user cancelled the file dialog.
  if (!name.isEmpty())
    saveResultsAs(name);
}

// Adds the extension unless the name ends with it: "dupes" becomes "dupes.fennikin", and
// "dupes.fennikin" stays. The test respects case, so "dupes.FENNIKIN" gets a second ending. The
// completed path is what goes into the recent list, so that the entry names the file written.
void ResultWindow::saveResultsAs(const QString& name) {
  QString path = name;
  if (!path.endsWith(RESULTS_EXTENSION))
    path += RESULTS_EXTENSION;
  app_->model().save_as(qtlib::qstring_to_path(path));
  app_->recentResults().insertItem(path);
}

void ResultWindow::showActionsPopup(const QPoint& global_pos) {
  // Unlike exec, popup returns at once; the chosen action reports through its own signal.
  actionsPopup->popup(global_pos);
}

// A maximized window takes precedence, and its stored rectangle is then not applied. Without a
// stored rectangle the window is centred.
void ResultWindow::restoreWindowGeometry() {
  const Preferences& prefs = app_->prefs();
  if (prefs.resultWindowIsMaximized) {
    setWindowState(windowState() | Qt::WindowMaximized);
    return;
  }
  if (!prefs.resultWindowRect) {
    qtlib::moveToScreenCenter(*this);
    return;
  }
  setGeometry(*prefs.resultWindowRect);
  // No screen holds the window's centre when, for example, a second monitor has been unplugged
  // since the position was stored.
  QScreen* screen = QGuiApplication::screenAt(geometry().center());
  if (!screen) {
    qtlib::moveToScreenCenter(*this);
    return;
  }
  // The whole frame, title bar included, must lie in the area left by task bars. On an area 1920
  // wide, a frame 630 wide at x = 1500 would end at 2130, so the window is centred instead.
  if (!screen->availableGeometry().contains(frameGeometry()))
    qtlib::moveToScreenCenter(*this);
}

void ResultWindow::appWillSavePrefs() {
  Preferences& prefs = app_->prefs();
  prefs.resultWindowIsMaximized = isMaximized();
  // While maximized this is the rectangle of the maximized window; restoreWindowGeometry does not
  // use it as long as the flag stored above is set.
  prefs.resultWindowRect = geometry();
  resultsModel_->appWillSavePrefs();
}

void ResultWindow::closeEvent(QCloseEvent* event) {
  // Stores the layout while the window is still open, so that closing it alone keeps the position
  // for the next window built from the same preferences.
  appWillSavePrefs();
  QMainWindow::closeEvent(event);
}

} // namespace fkqt
