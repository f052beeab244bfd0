#pragma once

// What the tests of the application's GUI models share: a coordinator over a temporary
// application data folder, a front-end that records what it is asked, and Standard files that
// count how often their display record is made.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/app/fennikin.h"
#include "core/se/file.h"
#include "support/fake_results_owner.h"
#include "support/temp_dir.h"

namespace gui_testing {

class RecordingView : public core::FennikinView {
public:
  std::optional<tscommon::Value> get_default(std::string_view key) override {
    auto it = preferences.find(std::string(key));
    if (it == preferences.end())
      return std::nullopt;
    return it->second;
  }
  void set_default(std::string_view key, const tscommon::Value& value) override {
    preferences[std::string(key)] = value;
  }
  void show_message(const std::string& message) override { messages.push_back(message); }
  void create_results_window() override { ++results_windows; }
  bool ask_yes_no(const std::string& prompt) override {
    questions.push_back(prompt);
    return answer;
  }

  std::map<std::string, tscommon::Value, std::less<>> preferences;
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  bool answer = true;
  int results_windows = 0;
};

// A Standard file that counts the display records made of it, shared by every such file.
class CountingFile : public core::se::File {
public:
  using core::se::File::File;
  static inline int records = 0;
  core::DisplayInfo get_display_info(const core::Group& group, bool delta) override {
    ++records;
    return core::se::File::get_display_info(group, delta);
  }
};

class AppFixture : public ::testing::Test {
protected:
  // A file that is never read from disk, of the given size and time.
  static core::FilePtr file(const std::string& path, std::int64_t size = 100, double mtime = 0) {
    auto made = std::make_shared<CountingFile>(tscommon::Path(path));
    made->set_stat(size, mtime);
    return made;
  }
  // A file on disk under the temporary folder.
  core::FilePtr real_file(const std::string& relative, const std::string& bytes) {
    dir.create_file(relative, bytes);
    return std::make_shared<CountingFile>(dir / relative);
  }
  void set_groups(std::vector<core::GroupPtr> groups) {
    app.results().set_groups(std::move(groups));
    app._results_changed();
  }

  testing_support::TempDir dir;
  RecordingView view;
  core::Fennikin app{view, dir / "appdata"};
};

using testing_support::make_group;

} // namespace gui_testing
