#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tscommon/value.h"

namespace core {

// What the coordinator and its GUI models ask of the front-end. Every operation runs on the GUI
// thread and returns once the user has answered; the defaults answer as a user who declines
// everything would.
class FennikinView {
public:
  virtual ~FennikinView() = default;

  // The stored preference, or absent when there is none.
  virtual std::optional<tscommon::Value> get_default(std::string_view /*key*/) {
    return std::nullopt;
  }
  virtual void set_default(std::string_view /*key*/, const tscommon::Value& /*value*/) {}
  // An informational message without a title.
  virtual void show_message(const std::string& /*message*/) {}
  // True when the user answers yes.
  virtual bool ask_yes_no(const std::string& /*prompt*/) { return false; }
  // A fresh results window (and details window) for the current result table, which was replaced.
  virtual void create_results_window() {}
  virtual void show_results_window() {}
  virtual void show_problem_dialog() {}
  // The chosen folder, or the empty text when the user cancels.
  virtual std::string select_dest_folder(const std::string& /*prompt*/) { return {}; }
  // The chosen file, ending in `extension` (given without its dot), or the empty text.
  virtual std::string select_dest_file(const std::string& /*prompt*/,
                                       std::string_view /*extension*/) {
    return {};
  }
};

} // namespace core
