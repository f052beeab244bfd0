#pragma once

class QAction;
class QObject;

namespace core {
class Fennikin;
}

namespace qtlib {
class Recent;
}

namespace fkqt {

class Preferences;

// The controller's entries that end the results page's menus; the page leaves out null ones.
struct ControllerActions {
  QAction* showOptions = nullptr;
  QAction* showHelp = nullptr;
  QAction* openDebugLog = nullptr;
  QAction* showAbout = nullptr;
  QAction* quit = nullptr;
};

// What the results page and the details dialogs need of the application controller, which
// implements it. Everything is owned by the controller and outlives the pages.
class ResultsHost {
public:
  virtual ~ResultsHost() = default;

  virtual core::Fennikin& model() = 0;
  virtual Preferences& prefs() = 0;
  // The object whose willSavePrefs() signal comes just before the preferences are written.
  virtual QObject& prefsNotifier() = 0;
  // The recently saved or loaded results files.
  virtual qtlib::Recent& recentResults() = 0;
  // Shows the details dialog, or hides it when shown.
  virtual void show_details() = 0;
  virtual void invokeCustomCommand() = 0;
  virtual ControllerActions controllerActions() { return {}; }
};

} // namespace fkqt
