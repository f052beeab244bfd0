#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "tscommon/gui/gui_object.h"
#include "tscommon/gui/text_field.h"
#include "tscommon/job.h"
#include "tscommon/threaded_job_performer.h"

namespace tscommon::gui {

// What the progress window's view provides: a modal progress dialog. The same view is bound to
// both text fields of the window, whose refresh shows the job's title and its latest description.
// The view calls pulse() every 500 ms while it is shown, and cancel() when the user cancels.
class ProgressWindowView {
public:
  virtual ~ProgressWindowView() = default;
  virtual void show() {}
  virtual void close() {}
  // 0 to 100, or -1 until the job reports its first percentage.
  virtual void set_progress(int /*progress*/) {}
};

// Runs one long job at a time on a worker thread while a modal dialog follows it. Everything but
// the job's own function runs on the GUI thread.
class ProgressWindow : public GUIObject<ProgressWindowView> {
public:
  // Called with the job's identifier when it has ended normally and was not cancelled.
  using FinishFunc = std::function<void(const std::string& jobid)>;
  // Called with the job's identifier and its error when it has ended with one; answers whether
  // the job still counts as successful (finish_func then runs).
  using ErrorFunc = std::function<bool(const std::string& jobid, const std::exception_ptr& error)>;
  // The job's function; it reports to and is cancelled through `job`.
  using Target = std::function<void(Job& job)>;

  explicit ProgressWindow(FinishFunc finish_func, ErrorFunc error_func = nullptr);

  // Starts `target` on a worker thread and shows the dialog. JobInProgressError while another job
  // runs, and then nothing changes.
  void run(std::string jobid, std::string title, Target target);
  // Brings the dialog up to date; at the pulse that sees the job ended, closes the dialog and
  // calls error_func and finish_func. Without an error_func, the job's error is raised again out
  // of here, with its own type; last_traceback() tells where it came from. Does nothing while no
  // job awaits its end.
  void pulse();
  // Asks the running job to stop at its next report; nothing when no job runs.
  void cancel();

  TextField& jobdesc_textfield() { return jobdesc_textfield_; }
  TextField& progressdesc_textfield() { return progressdesc_textfield_; }
  // The identifier given to the last run; absent until then.
  const std::optional<std::string>& jobid() const { return jobid_; }

  // The performer's published state (see ThreadedJobPerformer).
  bool job_running() const { return performer_.job_running(); }
  std::optional<int> last_progress() const { return performer_.last_progress(); }
  std::string last_desc() const { return performer_.last_desc(); }
  bool job_cancelled() const { return performer_.job_cancelled(); }
  std::exception_ptr last_error() const { return performer_.last_error(); }
  std::string last_traceback() const { return performer_.last_traceback(); }
  // Waits for the worker thread to finish; for shutdown and tests.
  void join() { performer_.join(); }

private:
  FinishFunc finish_func_;
  ErrorFunc error_func_;
  TextField jobdesc_textfield_;
  TextField progressdesc_textfield_;
  std::optional<std::string> jobid_;
  // From run until the pulse that sees the end, so that a stray later pulse reports nothing twice.
  bool awaiting_end_ = false;
  // Last, so that it is destroyed first: its destructor cancels and joins a running job while the
  // members above are still there.
  ThreadedJobPerformer performer_;
};

} // namespace tscommon::gui
