#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace core::pe {

// A fixed set of threads running submitted tasks in the order of submission. Each task learns the
// number (from 0) of the thread that runs it, so that what a thread keeps for its tasks needs no
// lock. Destroying the pool drops the tasks that have not started and waits for the running ones.
class WorkerPool {
public:
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // `task` must not throw: the caller reports its outcome (a std::packaged_task does).
  void submit(std::function<void(std::size_t worker)> task);
  // Waits until a task finishes or `timeout` passes; answers whether the count of finished tasks
  // moved past `seen`.
  template <class Duration> bool wait_for_finished(std::size_t seen, Duration timeout) {
    std::unique_lock lock(mutex_);
    return finished_cv_.wait_for(lock, timeout, [&] { return finished_ > seen; });
  }
  std::size_t finished() const;

private:
  void run(std::size_t worker);

  mutable std::mutex mutex_;
  std::condition_variable work_cv_;
  std::condition_variable finished_cv_;
  std::deque<std::function<void(std::size_t)>> queue_;
  std::size_t finished_ = 0;
  bool stopping_ = false;
  std::vector<std::jthread> threads_;
};

} // namespace core::pe
