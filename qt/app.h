#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/app/fennikin_view.h"
#include "qt/preferences.h"
#include "qt/results_host.h"
#include "tscommon/path.h"

class QAction;
class QWidget;

namespace core {
class Fennikin;
}

namespace qtlib {
class AboutBox;
class ProgressWindow;
class Recent;
} // namespace qtlib

namespace fkqt {

class DeletionOptions;
class DirectoriesDialog;
class ExcludeListDialog;
class IgnoreListDialog;
class MainWindow;
class PreferencesDialogBase;
class ProblemDialog;
class ResultWindow;

// The application controller: it owns the preferences, the coordinator and every window, is the
// coordinator's view, holds the application-wide actions and ends the application in order.
class Fennikin : public QObject, public core::FennikinView, public ResultsHost {
  Q_OBJECT

public:
  static constexpr const char* NAME = "Fennikin";
  static constexpr const char* LOGO_NAME = "logo_se";

  // `appdata` replaces the per-user application data folder (tests).
  explicit Fennikin(std::optional<tscommon::Path> appdata = std::nullopt);
  ~Fennikin() override;

  core::Fennikin& model() const { return *model_; }
  MainWindow& main_window() const { return *main_window_; }
  DirectoriesDialog& directories_dialog() const { return *directories_dialog_; }
  // Absent until the first scan or load.
  ResultWindow* resultWindow() const;
  qtlib::ProgressWindow& progress_window() const { return *progress_window_; }
  ProblemDialog& problemDialog() const { return *problemDialog_; }
  IgnoreListDialog& ignoreListDialog() const { return *ignoreListDialog_; }
  ExcludeListDialog& excludeListDialog() const { return *excludeListDialog_; }
  DeletionOptions& deletionOptions() const { return *deletionOptions_; }

  // What the results page and the details dialogs ask of the controller.
  core::Fennikin& model() override { return *model_; }
  Preferences& prefs() override { return prefs_; }
  QObject& prefsNotifier() override { return *this; }
  qtlib::Recent& recentResults() override { return *recentResults_; }
  void show_details() override;
  void invokeCustomCommand() override;
  ControllerActions controllerActions() override;

  // The coordinator's view.
  std::optional<tscommon::Value> get_default(std::string_view key) override;
  void set_default(std::string_view key, const tscommon::Value& value) override;
  void show_message(const std::string& message) override;
  bool ask_yes_no(const std::string& prompt) override;
  void create_results_window() override;
  void show_results_window() override { showResultsWindow(); }
  void show_problem_dialog() override;
  std::string select_dest_folder(const std::string& prompt) override;
  std::string select_dest_file(const std::string& prompt, std::string_view extension) override;

  // A Yes/No question over the active window.
  bool confirm(const QString& title, const QString& msg,
               QMessageBox::StandardButton default_button = QMessageBox::Yes);
  void showResultsWindow();
  void showDirectoriesWindow();
  // The options dialog of the current mode, modal; once accepted, its values are stored and
  // pushed into the coordinator's options.
  void preferencesTriggered();
  void ignoreListTriggered();
  void excludeListTriggered();
  // The page becomes a tab titled `title` when it is not one, and the current tab.
  void showTriggeredTabbedDialog(QWidget* page, const QString& title);
  // Pushes the preferences into the coordinator's options.
  void _update_options();
  // Writes the preferences and the coordinator's files, then ends the event loop; once only.
  void shutdown();
  bool shutting_down() const { return shut_down_; }

  QAction* actionQuit = nullptr;
  QAction* actionPreferences = nullptr;
  QAction* actionIgnoreList = nullptr;
  QAction* actionDirectoriesWindow = nullptr;
  QAction* actionClearPictureCache = nullptr;
  QAction* actionExcludeList = nullptr;
  QAction* actionShowHelp = nullptr;
  QAction* actionAbout = nullptr;
  QAction* actionOpenDebugLog = nullptr;

signals:
  // Just before the preferences are written: every window puts its layout into them.
  void willSavePrefs();
  // The operating system asked the process to end (raised on the GUI thread).
  void terminationRequested();

public slots:
  void handleSIGTERM();

private:
  void createActions();
  void finishedLaunching();
  void quitTriggered();
  void clearPictureCacheTriggered();
  void openDebugLogTriggered();
  void showHelpTriggered();
  void showAboutBoxTriggered();
  QWidget* activeWindow() const;
  std::unique_ptr<PreferencesDialogBase> makePreferencesDialog();

  Preferences prefs_;
  // Before the windows, so that it outlives the views they bind to its models.
  std::unique_ptr<core::Fennikin> model_;
  std::unique_ptr<MainWindow> main_window_;
  DirectoriesDialog* directories_dialog_ = nullptr;
  QPointer<ResultWindow> resultWindow_;
  QPointer<QWidget> details_dialog_;
  std::unique_ptr<qtlib::ProgressWindow> progress_window_;
  // Children of the main window, for the controller's life.
  ProblemDialog* problemDialog_ = nullptr;
  IgnoreListDialog* ignoreListDialog_ = nullptr;
  ExcludeListDialog* excludeListDialog_ = nullptr;
  DeletionOptions* deletionOptions_ = nullptr;
  qtlib::Recent* recentResults_ = nullptr;
  qtlib::AboutBox* about_box_ = nullptr;
  bool shut_down_ = false;
};

} // namespace fkqt
