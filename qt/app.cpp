/*
 * Ties the Qt windows to the engine: it builds the coordinator with itself as the view, creates
 * the windows and dialogs over the coordinator's models, and answers requests for messages,
 * questions, file choices and default values. The results and details windows do not exist until
 * create_results_window runs, and are replaced when it runs again, so code using them tests for
 * null first. Preferences reach the engine through _update_options, at start-up and after an
 * accepted preferences dialog. shutdown saves preferences and engine state, once.
 */
#include "qt/app.h"

#include "core/app/fennikin.h"
#include "qt/deletion_options_dialog.h"
#include "qt/details_dialog.h"
#include "qt/details_dialog_factory.h"
#include "qt/directories_dialog.h"
#include "qt/exclude_list_dialog.h"
#include "qt/ignore_list_dialog.h"
#include "qt/main_window.h"
#include "qt/me/preferences_dialog.h"
#include "qt/pe/preferences_dialog.h"
#include "qt/platform.h"
#include "qt/preferences_options.h"
#include "qt/problem_dialog.h"
#include "qt/results_window.h"
#include "qt/se/preferences_dialog.h"
#include "qtlib/about_box.h"
#include "qtlib/actions.h"
#include "qtlib/progress_window.h"
#include "qtlib/recent.h"
#include "qtlib/text_conversion.h"
#include "tscommon/desktop_services.h"
#include "tscommon/log.h"
#include "tscommon/translation.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace fkqt {

namespace {

QString ui(const char* text) {
  return qtlib::to_qstring(tscommon::tr(text, "ui"));
}

// Text from the engine is shown as it comes; unlike ui(), this does no translation lookup.
QString core_text(const std::string& text) {
  return qtlib::to_qstring(text);
}

// Chooses by the variant's stored type, not by what it could convert to, so a number stays a
// number instead of becoming text. A type without a case of its own is kept as text if Qt can
// convert it, and otherwise gives nullopt.
std::optional<tscommon::Value> to_value(const QVariant& variant) {
  switch (variant.typeId()) {
  case QMetaType::Bool:
    return tscommon::Value(variant.toBool());
  case QMetaType::Int:
  case QMetaType::LongLong:
  case QMetaType::UInt:
  case QMetaType::ULongLong:
    return tscommon::Value(static_cast<std::int64_t>(variant.toLongLong()));
  case QMetaType::Double:
  case QMetaType::Float:
    return tscommon::Value(variant.toDouble());
  case QMetaType::QStringList:
  case QMetaType::QVariantList: {
    tscommon::Value::List list;
    // Items are converted recursively, so lists may nest; an item without a counterpart is
    // dropped, which makes the result shorter than the source.
    for (const QVariant& item : variant.toList())
      if (auto value = to_value(item))
        list.push_back(std::move(*value));
    return tscommon::Value(std::move(list));
  }
  default:
    if (variant.canConvert<QString>())
      return tscommon::Value(qtlib::from_qstring(variant.toString()));
    return std::nullopt;
  }
}

QVariant to_variant(const tscommon::Value& value) {
  switch (value.kind()) {
  // Null becomes an invalid variant, the same thing get_default takes for a missing value.
  case tscommon::Value::Kind::null:
    return {};
  case tscommon::Value::Kind::boolean:
    return *value.boolean();
  case tscommon::Value::Kind::integer:
    return static_cast<qlonglong>(*value.integer());
  case tscommon::Value::Kind::real:
    return *value.real();
  case tscommon::Value::Kind::text:
    return qtlib::to_qstring(*value.text());
  case tscommon::Value::Kind::list: {
    QVariantList list;
    for (const tscommon::Value& item : *value.list())
      list << to_variant(item);
    return list;
  }
  case tscommon::Value::Kind::map:
    return {};
  }
  return {};
}

} // namespace

Fennikin::Fennikin(std::optional<tscommon::Path> appdata) {
  // Loaded first because the steps below read prefs_: the options pushed to the engine, the recent
  // results and the choice of window class.
  prefs_.load();
  model_ = std::make_unique<core::Fennikin>(*this, std::move(appdata));
  createActions();
  // No details dialog exists yet, so this call only pushes the preferences into the engine.
  _update_options();
  recentResults_ = new qtlib::Recent(this, prefs_.recentResults);
  connect(recentResults_, &qtlib::Recent::mustOpenItem, this,
          [this](const QString& path) { model_->load_from(qtlib::qstring_to_path(path)); });
  if (prefs_.tabs_default_pos)
    main_window_ = std::make_unique<TabWindow>(*this);
  else
    main_window_ = std::make_unique<TabBarWindow>(*this);
  main_window_->setWindowIcon(QIcon(QStringLiteral(":/") + QString::fromUtf8(LOGO_NAME)));
  // The cast is unchecked: the PageKind passed to createPage must be the one that makes this
  // class. The same holds for the other createPage calls.
  directories_dialog_ =
      static_cast<DirectoriesDialog*>(main_window_->createPage(PageKind::DirectoriesDialog));
  main_window_->addTab(directories_dialog_, ui("Directories"), /*switchTo=*/false);
  actionDirectoriesWindow->setEnabled(false);
  progress_window_ =
      std::make_unique<qtlib::ProgressWindow>(main_window_.get(), model_->progress_window());
  problemDialog_ = new ProblemDialog(model_->problem_dialog(), main_window_.get());
  ignoreListDialog_ = static_cast<IgnoreListDialog*>(
      main_window_->createPage(PageKind::IgnoreListDialog, main_window_.get()));
  excludeListDialog_ = static_cast<ExcludeListDialog*>(
      main_window_->createPage(PageKind::ExcludeListDialog, main_window_.get()));
  deletionOptions_ = new DeletionOptions(main_window_.get(), model_->deletion_options());
  about_box_ = new qtlib::AboutBox(main_window_.get(), QString::fromUtf8(LOGO_NAME));
  // Also on the window itself, so that their shortcuts work wherever the menu bar is.
  main_window_->addActions(
      {actionQuit, actionPreferences, actionClearPictureCache, actionShowHelp});
  main_window_->show();
  model_->load();
  // Queued, so that handleSIGTERM runs from the event loop and not inside the emit.
  connect(this, &Fennikin::terminationRequested, this, &Fennikin::handleSIGTERM,
          Qt::QueuedConnection);
  // A zero timer fires once the event loop runs, thus after this constructor has returned.
  QTimer::singleShot(0, this, &Fennikin::finishedLaunching);
}

Fennikin::~Fennikin() {
  // The windows go before the coordinator whose models they show.
  progress_window_.reset();
  // The progress window was built over main_window_, so it has to be gone before this.
  main_window_.reset();
}

// Fills the action members through the addresses in the rows. It must run before anything uses
// one, as the constructor does with actionDirectoriesWindow and controllerActions() does when it
// copies the pointers.
void Fennikin::createActions() {
  qtlib::createActions(
      {
          {QStringLiteral("actionQuit"),
           &actionQuit,
           QStringLiteral("Ctrl+Q"),
           {},
           ui("Quit"),
           [this] { quitTriggered(); }},
          {QStringLiteral("actionPreferences"),
           &actionPreferences,
           QStringLiteral("Ctrl+P"),
           {},
           ui("Options"),
           [this] { preferencesTriggered(); }},
          {QStringLiteral("actionIgnoreList"),
           &actionIgnoreList,
           {},
           {},
           ui("Ignore List"),
           [this] { ignoreListTriggered(); }},
          {QStringLiteral("actionDirectoriesWindow"),
           &actionDirectoriesWindow,
           {},
           {},
           ui("Directories"),
           [this] { showDirectoriesWindow(); }},
          {QStringLiteral("actionClearPictureCache"),
           &actionClearPictureCache,
           QStringLiteral("Ctrl+Shift+P"),
           {},
           ui("Clear Picture Cache"),
           [this] { clearPictureCacheTriggered(); }},
          {QStringLiteral("actionExcludeList"),
           &actionExcludeList,
           {},
           {},
           ui("Exclusion Filters"),
           [this] { excludeListTriggered(); }},
          {QStringLiteral("actionShowHelp"),
           &actionShowHelp,
           QStringLiteral("F1"),
           {},
           ui("Fennikin Help"),
           [this] { showHelpTriggered(); }},
          {QStringLiteral("actionAbout"),
           &actionAbout,
           {},
           {},
           ui("About Fennikin"),
           [this] { showAboutBoxTriggered(); }},
          {QStringLiteral("actionOpenDebugLog"),
           &actionOpenDebugLog,
           {},
           {},
           ui("Open Debug Log"),
           [this] { openDebugLogTriggered(); }},
      },
      *this);
}

ResultWindow* Fennikin::resultWindow() const {
  return resultWindow_;
}

// Nullopt means that no value is stored or that the stored one has no counterpart in the engine's
// value type; the caller cannot tell the two apart.
std::optional<tscommon::Value> Fennikin::get_default(std::string_view key) {
  const QVariant value = prefs_.get_value(qtlib::to_qstring(key));
  if (!value.isValid())
    return std::nullopt;
  return to_value(value);
}

void Fennikin::set_default(std::string_view key, const tscommon::Value& value) {
  prefs_.set_value(qtlib::to_qstring(key), to_variant(value));
}

QWidget* Fennikin::activeWindow() const {
  // Qt answers null when none of the application's windows is active; the main window then serves
  // as parent for the message boxes.
  QWidget* active = QApplication::activeWindow();
  return active ? active : main_window_.get();
}

void Fennikin::show_message(const std::string& message) {
  QMessageBox box(QMessageBox::Information, QString(), core_text(message), QMessageBox::Ok,
                  activeWindow());
  // Blocks the caller until the box is closed, but runs a nested event loop meanwhile, so timers
  // and queued slots such as handleSIGTERM can still run.
  box.exec();
}

bool Fennikin::ask_yes_no(const std::string& prompt) {
  return confirm(QString(), core_text(prompt));
}

bool Fennikin::confirm(const QString& title, const QString& msg,
                       QMessageBox::StandardButton default_button) {
  QMessageBox box(QMessageBox::Question, title, msg, QMessageBox::Yes | QMessageBox::No,
                  activeWindow());
  // Any default other than No makes Yes the default button.
  box.setDefaultButton(default_button == QMessageBox::No ? QMessageBox::No : QMessageBox::Yes);
  // Only an explicit Yes counts, so dismissing the box is a refusal.
  return box.exec() == QMessageBox::Yes;
}

// Replaces both result windows. The old details dialog is closed before the results window it was
// made with is deleted, and the new one is made last because it needs the new results window.
void Fennikin::create_results_window() {
  if (details_dialog_) {
    details_dialog_->setAttribute(Qt::WA_DeleteOnClose);
    details_dialog_->close();
    // With WA_DeleteOnClose, close() only schedules the deletion, so the dialog can still be used
    // here. Without a parent it is no longer destroyed along with one.
    details_dialog_->setParent(nullptr);
  }
  if (resultWindow_) {
    resultWindow_->close();
    // The page may have no tab at the moment; if it has one, the tab goes before the page is
    // deleted.
    if (const int index = main_window_->indexOfWidget(resultWindow_); index >= 0)
      main_window_->removeTab(index);
    // At once rather than deferred: its table adapter is bound to the coordinator's old result
    // table, which lives only until this returns.
    delete resultWindow_.data();
  }
  resultWindow_ = static_cast<ResultWindow*>(
      main_window_->createPage(PageKind::ResultWindow, main_window_.get()));
  details_dialog_ = makeDetailsDialog(model_->app_mode(), *resultWindow_, *this);
  // From here on showResultsWindow() has a window to show; before, it would return without doing
  // anything.
  directories_dialog_->actionShowResultsWindow->setEnabled(true);
}

void Fennikin::show_problem_dialog() {
  problemDialog_->show();
  // show() alone does not bring forward a dialog that is already visible behind others.
  problemDialog_->raise();
}

std::string Fennikin::select_dest_folder(const std::string& prompt) {
  const QString folder = QFileDialog::getExistingDirectory(
      resultWindow_ ? static_cast<QWidget*>(resultWindow_) : main_window_.get(), core_text(prompt),
      {}, QFileDialog::ShowDirsOnly);
  // A cancelled dialog gives an empty text, which callers must take as "no folder chosen".
  return qtlib::from_qstring(folder);
}

std::string Fennikin::select_dest_file(const std::string& prompt, std::string_view extension) {
  const QString ext = qtlib::to_qstring(extension);
  // Extension "csv" gives the filter "CSV file (*.csv)". Both arguments are substituted in one
  // call, so a percent sign in the first is not read as a placeholder.
  const QString filter = QStringLiteral("%1 file (*.%2)").arg(ext.toUpper(), ext);
  QString file = QFileDialog::getSaveFileName(resultWindow_ ? static_cast<QWidget*>(resultWindow_)
                                                            : main_window_.get(),
                                              core_text(prompt), {}, filter);
  if (file.isEmpty())
    return {};
  // With "csv", "report" becomes "report.csv", while "report.csv" stays as it is.
  if (!file.endsWith(QLatin1Char('.') + ext))
    file += QLatin1Char('.') + ext;
  return qtlib::from_qstring(file);
}

// Toggles: a second call hides the dialog again. Does nothing while there are no results windows.
void Fennikin::show_details() {
  if (!details_dialog_)
    return;
  details_dialog_->setVisible(!details_dialog_->isVisible());
}

void Fennikin::invokeCustomCommand() {
  model_->invoke_custom_command();
}

ControllerActions Fennikin::controllerActions() {
  return {actionPreferences, actionShowHelp, actionOpenDebugLog, actionAbout, actionQuit};
}

void Fennikin::showResultsWindow() {
  if (!resultWindow_)
    return;
  // create_results_window makes the page without adding a tab, so the tab is added here when the
  // page is first shown, or whenever it has none.
  if (main_window_->indexOfWidget(resultWindow_) < 0)
    main_window_->addTab(resultWindow_, ui("Results"), /*switchTo=*/true);
  main_window_->showTab(resultWindow_);
}

void Fennikin::showDirectoriesWindow() {
  main_window_->showTab(directories_dialog_);
}

void Fennikin::_update_options() {
  push_preferences_to_options(prefs_, *model_);
  // qobject_cast accepts null and gives null for another class, so a missing dialog needs no test
  // of its own.
  if (auto* details = qobject_cast<DetailsDialog*>(details_dialog_.data()))
    details->update_options();
}

std::unique_ptr<PreferencesDialogBase> Fennikin::makePreferencesDialog() {
  // Standard breaks out to the return at the end, which also serves as the fallback the compiler
  // wants after the switch. With no default label, compilers can warn when a mode is added without
  // a case.
  switch (model_->app_mode()) {
  case core::AppMode::Standard:
    break;
  case core::AppMode::Music:
    return std::make_unique<me::PreferencesDialog>(prefs_, main_window_.get());
  case core::AppMode::Picture:
    return std::make_unique<pe::PreferencesDialog>(prefs_, main_window_.get());
  }
  return std::make_unique<se::PreferencesDialog>(prefs_, main_window_.get());
}

void Fennikin::preferencesTriggered() {
  const std::unique_ptr<PreferencesDialogBase> dialog = makePreferencesDialog();
  dialog->load();
  // Cancelling returns before dialog->save(), so neither the stored preferences nor the engine's
  // options are updated.
  if (dialog->exec() != QDialog::Accepted)
    return;
  dialog->save();
  prefs_.save();
  // Comes after dialog->save(), since it reads the new values from prefs_.
  _update_options();
}

void Fennikin::ignoreListTriggered() {
  showTriggeredTabbedDialog(ignoreListDialog_, ui("Ignore List"));
}

void Fennikin::excludeListTriggered() {
  showTriggeredTabbedDialog(excludeListDialog_, ui("Exclusion Filters"));
}

// The ignore list and exclusion pages are made once, without a tab, in the constructor; the tab is
// added on demand and the same page is reused.
void Fennikin::showTriggeredTabbedDialog(QWidget* page, const QString& title) {
  if (main_window_->indexOfWidget(page) < 0)
    main_window_->addTab(page, title, /*switchTo=*/true);
  main_window_->showTab(page);
}

void Fennikin::shutdown() {
  if (shut_down_)
    return;
  // Set before the signal goes out, so that a listener leading back here finds the work already
  // claimed.
  shut_down_ = true;
  // Emitted before prefs_.save(), so that what directly connected listeners put into prefs_ is
  // still written.
  emit willSavePrefs();
  prefs_.save();
  model_->save();
  // Only a running loop is told to end: once told, every event loop started later would return
  // at once, and a caller without a loop (a test) would lose its message boxes.
  if (QThread::currentThread()->loopLevel() > 0)
    QCoreApplication::exit(0);
}

void Fennikin::handleSIGTERM() {
  shutdown();
}

void Fennikin::finishedLaunching() {
  // The start-up benchmark reads this line (in debug mode) as the moment the window is up.
  tscommon::log::info("Main window shown");
  // File names cross into the engine as the bytes Qt encodes them to; when that encoding cannot
  // spell accented letters, names with them would not survive.
  const QString probe = QStringLiteral("\u00e9");
  if (QFile::decodeName(QFile::encodeName(probe)) != probe)
    QMessageBox::warning(
        main_window_.get(), QStringLiteral("Wrong Locale"),
        QStringLiteral("Something is wrong with the way your system locale is set. If the files "
                       "you're scanning have accented letters, you'll probably get a crash. It is "
                       "advised that you set your system locale properly."));
}

// Only closes the windows; shutdown() is not called from here.
void Fennikin::quitTriggered() {
  if (details_dialog_)
    details_dialog_->close();
  main_window_->close();
}

void Fennikin::clearPictureCacheTriggered() {
  const QString title = ui("Clear Picture Cache");
  // No is the default button, so that a stray Enter does not empty the cache.
  if (!confirm(title, ui("Do you really want to remove all your cached picture analysis?"),
               QMessageBox::No))
    return;
  model_->clear_picture_cache();
  QMessageBox::information(activeWindow(), title, ui("Picture cache cleared."));
}

void Fennikin::openDebugLogTriggered() {
  tscommon::desktop_services()->open_path(model_->appdata() / tscommon::Path("debug.log"));
}

void Fennikin::showHelpTriggered() {
  // The installed help is preferred; HELP_URL() is opened only when its index page is not found.
  const QString index = QDir(HELP_PATH()).absoluteFilePath(QStringLiteral("index.html"));
  if (QFileInfo::exists(index))
    QDesktopServices::openUrl(QUrl::fromLocalFile(index));
  else
    QDesktopServices::openUrl(QUrl(HELP_URL()));
}

void Fennikin::showAboutBoxTriggered() {
  about_box_->show();
}

} // namespace fkqt
