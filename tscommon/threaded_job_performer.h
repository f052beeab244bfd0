#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "tscommon/job.h"

namespace tscommon {

// Runs one operation on a worker thread and keeps its latest progress, description and error for
// the GUI thread, which polls them on a timer. The worker publishes an error before it lowers the
// running flag, and lowers the flag before it clears the progress, so that a poll that sees the
// job ended also sees its error.
//
// Not meant to be derived from: a base destructor that waits for the worker would run after the
// derived members that the target uses are gone. Owners hold a performer as their last member, so
// that it is destroyed (cancelling and waiting for the worker) before the rest.
class ThreadedJobPerformer final {
public:
  ThreadedJobPerformer();
  // A job still running is asked to stop (job_cancelled) and waited for.
  ~ThreadedJobPerformer();
  ThreadedJobPerformer(const ThreadedJobPerformer&) = delete;
  ThreadedJobPerformer& operator=(const ThreadedJobPerformer&) = delete;

  // JobInProgressError while a job runs; otherwise resets the published state and returns a job
  // of one step that reports to this performer. The job stays usable after the performer is gone:
  // its reports then go nowhere.
  std::unique_ptr<Job> create_job();
  // JobInProgressError while a job runs; otherwise runs `target` on a new worker thread that never
  // receives the process's signals. The running flag is up when this returns. JobCancelled out of
  // `target` is swallowed; any other error is kept in last_error.
  void run_threaded(std::function<void()> target);

  bool job_running() const { return state_->job_running.load(std::memory_order_acquire); }
  // Absent once the job has ended.
  std::optional<int> last_progress() const;
  std::string last_desc() const;
  bool job_cancelled() const { return state_->job_cancelled.load(std::memory_order_acquire); }
  void set_job_cancelled(bool cancelled) {
    state_->job_cancelled.store(cancelled, std::memory_order_release);
  }
  // The error that ended the last job (never JobCancelled), and its text form: the error's type
  // and message, "std::runtime_error: disk full".
  std::exception_ptr last_error() const;
  std::string last_traceback() const;

  // Waits for the worker thread to finish; for shutdown and tests.
  void join();

private:
  static constexpr int absent_progress = -2;

  // What the worker and the jobs publish. Shared with them, so that a job or a worker that
  // outlives the performer still writes to live memory.
  struct State {
    std::atomic<bool> job_running{false};
    std::atomic<bool> job_cancelled{false};
    std::atomic<int> last_progress{absent_progress};
    mutable std::mutex mutex; // guards last_desc, last_error and last_traceback
    std::string last_desc;
    std::exception_ptr last_error;
    std::string last_traceback;

    bool update_progress(int progress, std::string_view desc);
  };

  static void run(State& state, const std::function<void()>& target);

  std::shared_ptr<State> state_;
  std::mutex worker_mutex_; // guards worker_: join() may come from another thread than run_threaded
  std::thread worker_;
};

} // namespace tscommon
