#pragma once

#include <QObject>

#include "core/app/fennikin.h"
#include "qt/preferences.h"
#include "qt/results_host.h"
#include "qtlib/recent.h"

// The controller's part that a results page or details dialog needs, for benchmarks that drive
// those windows without the whole application.
class ResultsHostStub : public QObject, public fkqt::ResultsHost {
  Q_OBJECT

public:
  ResultsHostStub(core::Fennikin& app, fkqt::Preferences& prefs)
      : app_(&app), prefs_(&prefs), recent_(this, prefs.recentResults) {}

  core::Fennikin& model() override { return *app_; }
  fkqt::Preferences& prefs() override { return *prefs_; }
  QObject& prefsNotifier() override { return *this; }
  qtlib::Recent& recentResults() override { return recent_; }
  void show_details() override {}
  void invokeCustomCommand() override {}

signals:
  void willSavePrefs();

private:
  core::Fennikin* app_;
  fkqt::Preferences* prefs_;
  qtlib::Recent recent_;
};
