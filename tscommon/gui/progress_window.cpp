#include "tscommon/gui/progress_window.h"

#include <memory>
#include <utility>

namespace tscommon::gui {

ProgressWindow::ProgressWindow(FinishFunc finish_func, ErrorFunc error_func)
    : finish_func_(std::move(finish_func)), error_func_(std::move(error_func)) {}

void ProgressWindow::run(std::string jobid, std::string title, Target target) {
  // Refused before anything changes, so that a running job keeps its identifier and texts.
  std::shared_ptr<Job> job = performer_.create_job();
  jobid_ = std::move(jobid);
  progressdesc_textfield_.set_text(std::string());
  performer_.run_threaded([job, target = std::move(target)] { target(*job); });
  awaiting_end_ = true;
  jobdesc_textfield_.set_text(std::move(title));
  view().show();
}

void ProgressWindow::pulse() {
  if (!awaiting_end_)
    return;
  // One reading of each, so that this pass works on one consistent pair.
  const std::optional<int> progress = performer_.last_progress();
  const std::string desc = performer_.last_desc();
  if (!performer_.job_running() || !progress) {
    awaiting_end_ = false;
    view().close();
    bool success = true;
    if (std::exception_ptr error = performer_.last_error()) {
      if (!error_func_)
        std::rethrow_exception(error);
      success = error_func_(*jobid_, error);
    }
    if (success && !performer_.job_cancelled())
      finish_func_(*jobid_);
    return;
  }
  if (performer_.job_cancelled())
    return; // winding down; the dialog waits for the end
  if (!desc.empty())
    progressdesc_textfield_.set_text(desc);
  view().set_progress(*progress);
}

void ProgressWindow::cancel() {
  if (performer_.job_running())
    performer_.set_job_cancelled(true);
}

} // namespace tscommon::gui
