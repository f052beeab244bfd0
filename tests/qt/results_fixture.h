#pragma once

// What the results page's tests share: a controller stand-in over a real coordinator, its own
// settings store and a temporary tree scanned by contents.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QObject>

#include "core/app/fennikin.h"
#include "core/scan/scan_type.h"
#include "qt/preferences.h"
#include "qt/results_host.h"
#include "qtlib/recent.h"
#include "support/temp_dir.h"
#include "support/temp_settings.h"

namespace results_testing {

class TestView : public core::FennikinView {
public:
  std::optional<tscommon::Value> get_default(std::string_view key) override {
    auto it = stored.find(std::string(key));
    if (it == stored.end())
      return std::nullopt;
    return it->second;
  }
  void set_default(std::string_view key, const tscommon::Value& value) override {
    stored[std::string(key)] = value;
  }
  void show_message(const std::string& message) override { messages.push_back(message); }
  bool ask_yes_no(const std::string& prompt) override {
    questions.push_back(prompt);
    return answer;
  }
  std::string select_dest_folder(const std::string& /*prompt*/) override { return dest_folder; }
  std::string select_dest_file(const std::string& /*prompt*/,
                               std::string_view /*extension*/) override {
    return dest_file;
  }

  std::map<std::string, tscommon::Value, std::less<>> stored;
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  // Every question is answered with it.
  bool answer = true;
  // What the choosers answer; empty: cancelled.
  std::string dest_folder;
  std::string dest_file;
};

class TestHost : public QObject, public fkqt::ResultsHost {
  Q_OBJECT

public:
  TestHost(core::Fennikin& app, fkqt::Preferences& prefs)
      : app_(&app), prefs_(&prefs), recent_(this, prefs.recentResults) {}

  core::Fennikin& model() override { return *app_; }
  fkqt::Preferences& prefs() override { return *prefs_; }
  QObject& prefsNotifier() override { return *this; }
  qtlib::Recent& recentResults() override { return recent_; }
  void show_details() override { ++details_toggles; }
  void invokeCustomCommand() override {}

  int details_toggles = 0;

signals:
  void willSavePrefs();

private:
  core::Fennikin* app_;
  fkqt::Preferences* prefs_;
  qtlib::Recent recent_;
};

class ResultsFixture : public ::testing::Test {
protected:
  ResultsFixture() { prefs.load(); }

  // Scans the tree by contents and waits for the results.
  void scan() {
    app.add_directory((dir / "tree").str());
    app.options()["scan_type"] = static_cast<int>(core::ScanType::Contents);
    app.options()["size_threshold"] = 0;
    rescan();
  }
  // A scan of the same folders, which makes a new result table.
  void rescan() {
    app.start_scanning();
    finish_job();
  }
  // Waits for the running job and lets its completion reach the results.
  void finish_job() {
    while (app.progress_window().job_running())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    app.progress_window().pulse();
  }

  testing_support::TempSettings settings;
  testing_support::TempDir dir;
  TestView view;
  core::Fennikin app{view, dir / "appdata"};
  fkqt::Preferences prefs;
  TestHost host{app, prefs};
};

} // namespace results_testing
