#include "tscommon/threaded_job_performer.h"

#include "tscommon/exception_text.h"
#include "tscommon/worker_thread.h"

namespace tscommon {

ThreadedJobPerformer::ThreadedJobPerformer() : state_(std::make_shared<State>()) {}

ThreadedJobPerformer::~ThreadedJobPerformer() {
  if (job_running())
    set_job_cancelled(true);
  join();
}

std::unique_ptr<Job> ThreadedJobPerformer::create_job() {
  if (job_running())
    throw JobInProgressError();
  // The previous worker may still be about to clear the progress; left running, it could clear
  // this job's -1 and make the new job look ended.
  join();
  state_->last_progress.store(-1, std::memory_order_release);
  {
    std::lock_guard lock(state_->mutex);
    state_->last_desc.clear();
  }
  state_->job_cancelled.store(false, std::memory_order_release);
  return std::make_unique<Job>(1, [state = state_](int progress, std::string_view desc) {
    return state->update_progress(progress, desc);
  });
}

void ThreadedJobPerformer::run_threaded(std::function<void()> target) {
  if (job_running())
    throw JobInProgressError();
  // The previous worker has lowered the flag; it may still be leaving its last statement.
  join();
  {
    std::lock_guard lock(state_->mutex);
    state_->last_error = nullptr;
    state_->last_traceback.clear();
  }
  // Raised here rather than by the worker, so that a poll before the worker's first step never
  // reads the job as ended and a second job is refused at once.
  state_->job_running.store(true, std::memory_order_release);
  try {
    std::lock_guard lock(worker_mutex_);
    worker_ =
        start_worker_thread([state = state_, target = std::move(target)] { run(*state, target); });
  } catch (...) {
    state_->job_running.store(false, std::memory_order_release);
    state_->last_progress.store(absent_progress, std::memory_order_release);
    throw;
  }
}

void ThreadedJobPerformer::run(State& state, const std::function<void()>& target) {
  try {
    target();
  } catch (const JobCancelled&) {
    // The GUI side asked for it and knows it from job_cancelled.
  } catch (...) {
    std::string traceback = describe_exception(std::current_exception());
    std::lock_guard lock(state.mutex);
    state.last_error = std::current_exception();
    state.last_traceback = std::move(traceback);
  }
  // This order lets a poll that sees the job ended also see its error, and a poll that sees no
  // progress also see the job ended.
  state.job_running.store(false, std::memory_order_release);
  state.last_progress.store(absent_progress, std::memory_order_release);
}

bool ThreadedJobPerformer::State::update_progress(int progress, std::string_view desc) {
  last_progress.store(progress, std::memory_order_release);
  if (!desc.empty()) {
    std::lock_guard lock(mutex);
    last_desc.assign(desc);
  }
  return !job_cancelled.load(std::memory_order_acquire);
}

std::optional<int> ThreadedJobPerformer::last_progress() const {
  int progress = state_->last_progress.load(std::memory_order_acquire);
  if (progress == absent_progress)
    return std::nullopt;
  return progress;
}

std::string ThreadedJobPerformer::last_desc() const {
  std::lock_guard lock(state_->mutex);
  return state_->last_desc;
}

std::exception_ptr ThreadedJobPerformer::last_error() const {
  std::lock_guard lock(state_->mutex);
  return state_->last_error;
}

std::string ThreadedJobPerformer::last_traceback() const {
  std::lock_guard lock(state_->mutex);
  return state_->last_traceback;
}

void ThreadedJobPerformer::join() {
  std::lock_guard lock(worker_mutex_);
  if (worker_.joinable())
    worker_.join();
}

} // namespace tscommon
