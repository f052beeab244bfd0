/*
 * Puts the coordinator's messages and a job's progress on the terminal. ProgressView registers
 * itself with the window when built and withdraws when destroyed, so the window must outlive it.
 */
#include "cli/terminal_view.h"

#include "cli/escape.h"

namespace cli {

void TerminalView::show_message(const std::string& message) {
  std::fprintf(stderr, "fennikin-cli: %s\n", terminal_text(message).c_str());
}

ProgressView::ProgressView(tscommon::gui::ProgressWindow& window, ProgressLine& line)
    : window_(window), line_(line) {
  window_.set_view(this);
}

ProgressView::~ProgressView() {
  window_.set_view(nullptr);
}

void ProgressView::close() {
  shown_ = false;
  line_.clear();
}

void ProgressView::set_progress(int progress) {
  line_.update(progress, terminal_text(window_.progressdesc_textfield().text()));
}

} // namespace cli
