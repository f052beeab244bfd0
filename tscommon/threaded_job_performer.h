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
class ThreadedJobPerformer {
public:
  ThreadedJobPerformer() = default;
  // A job still running is asked to stop (job_cancelled) and waited for. A derived class whose
  // members the target uses must join() in its own destructor.
  virtual ~ThreadedJobPerformer();
  ThreadedJobPerformer(const ThreadedJobPerformer&) = delete;
  ThreadedJobPerformer& operator=(const ThreadedJobPerformer&) = delete;

  // JobInProgressError while a job runs; otherwise resets the published state and returns a job
  // of one step that reports to this performer.
  std::unique_ptr<Job> create_job();
  // JobInProgressError while a job runs; otherwise runs `target` on a new worker thread. The
  // running flag is up when this returns. JobCancelled out of `target` is swallowed; any other
  // error is kept in last_error.
  void run_threaded(std::function<void()> target);

  bool job_running() const { return job_running_.load(std::memory_order_acquire); }
  // Absent once the job has ended.
  std::optional<int> last_progress() const;
  std::string last_desc() const;
  bool job_cancelled() const { return job_cancelled_.load(std::memory_order_acquire); }
  void set_job_cancelled(bool cancelled) {
    job_cancelled_.store(cancelled, std::memory_order_release);
  }
  // The error that ended the last job (never JobCancelled), and its text form: the error's type
  // and message, "std::runtime_error: disk full".
  std::exception_ptr last_error() const;
  std::string last_traceback() const;

  // Waits for the worker thread to finish; for shutdown and tests.
  void join();

protected:
  bool _update_progress(int progress, std::string_view desc);

private:
  void run(const std::function<void()>& target);

  static constexpr int absent_progress = -2;

  std::atomic<bool> job_running_{false};
  std::atomic<bool> job_cancelled_{false};
  std::atomic<int> last_progress_{absent_progress};
  mutable std::mutex mutex_; // guards last_desc_, last_error_ and last_traceback_
  std::string last_desc_;
  std::exception_ptr last_error_;
  std::string last_traceback_;
  std::thread worker_;
};

} // namespace tscommon
