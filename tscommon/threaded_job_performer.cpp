#include "tscommon/threaded_job_performer.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace tscommon {
namespace {

// "type: message" of the exception being handled; call only inside a catch block.
std::string describe_current_exception() {
  std::string type = "unknown exception";
  if (const std::type_info* info = abi::__cxa_current_exception_type()) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(info->name(), nullptr, nullptr, &status);
    type = status == 0 && demangled ? demangled : info->name();
    std::free(demangled);
  }
  try {
    throw;
  } catch (const std::exception& e) {
    return type + ": " + e.what();
  } catch (...) {
    return type;
  }
}

} // namespace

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
  last_progress_.store(-1, std::memory_order_release);
  {
    std::lock_guard lock(mutex_);
    last_desc_.clear();
  }
  job_cancelled_.store(false, std::memory_order_release);
  return std::make_unique<Job>(
      1, [this](int progress, std::string_view desc) { return _update_progress(progress, desc); });
}

void ThreadedJobPerformer::run_threaded(std::function<void()> target) {
  if (job_running())
    throw JobInProgressError();
  // The previous worker has lowered the flag; it may still be leaving its last statement.
  join();
  {
    std::lock_guard lock(mutex_);
    last_error_ = nullptr;
    last_traceback_.clear();
  }
  // Raised here rather than by the worker, so that a poll before the worker's first step never
  // reads the job as ended and a second job is refused at once.
  job_running_.store(true, std::memory_order_release);
  try {
    worker_ = std::thread([this, target = std::move(target)] { run(target); });
  } catch (...) {
    job_running_.store(false, std::memory_order_release);
    last_progress_.store(absent_progress, std::memory_order_release);
    throw;
  }
}

void ThreadedJobPerformer::run(const std::function<void()>& target) {
  try {
    target();
  } catch (const JobCancelled&) {
    // The GUI side asked for it and knows it from job_cancelled.
  } catch (...) {
    std::string traceback = describe_current_exception();
    std::lock_guard lock(mutex_);
    last_error_ = std::current_exception();
    last_traceback_ = std::move(traceback);
  }
  // This order lets a poll that sees the job ended also see its error, and a poll that sees no
  // progress also see the job ended.
  job_running_.store(false, std::memory_order_release);
  last_progress_.store(absent_progress, std::memory_order_release);
}

bool ThreadedJobPerformer::_update_progress(int progress, std::string_view desc) {
  last_progress_.store(progress, std::memory_order_release);
  if (!desc.empty()) {
    std::lock_guard lock(mutex_);
    last_desc_.assign(desc);
  }
  return !job_cancelled_.load(std::memory_order_acquire);
}

std::optional<int> ThreadedJobPerformer::last_progress() const {
  int progress = last_progress_.load(std::memory_order_acquire);
  if (progress == absent_progress)
    return std::nullopt;
  return progress;
}

std::string ThreadedJobPerformer::last_desc() const {
  std::lock_guard lock(mutex_);
  return last_desc_;
}

std::exception_ptr ThreadedJobPerformer::last_error() const {
  std::lock_guard lock(mutex_);
  return last_error_;
}

std::string ThreadedJobPerformer::last_traceback() const {
  std::lock_guard lock(mutex_);
  return last_traceback_;
}

void ThreadedJobPerformer::join() {
  if (worker_.joinable())
    worker_.join();
}

} // namespace tscommon
