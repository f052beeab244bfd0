#pragma once

#include <cstdio>
#include <string>

#include "cli/progress_line.h"
#include "core/app/fennikin_view.h"
#include "tscommon/gui/progress_window.h"

namespace cli {

// The coordinator's view on a terminal: its messages go to standard error, and it asks no
// questions (every question is declined, every destination left unchosen).
class TerminalView : public core::FennikinView {
public:
  void show_message(const std::string& message) override;
};

// Follows the progress window on the progress line while the window is shown.
class ProgressView : public tscommon::gui::ProgressWindowView {
public:
  ProgressView(tscommon::gui::ProgressWindow& window, ProgressLine& line);
  ~ProgressView() override;
  ProgressView(const ProgressView&) = delete;
  ProgressView& operator=(const ProgressView&) = delete;

  void show() override { shown_ = true; }
  void close() override;
  void set_progress(int progress) override;

  // Between the start of a job and the pulse that saw it end.
  bool shown() const { return shown_; }

private:
  tscommon::gui::ProgressWindow& window_;
  ProgressLine& line_;
  bool shown_ = false;
};

} // namespace cli
