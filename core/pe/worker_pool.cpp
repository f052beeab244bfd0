/*
 * Runs submitted tasks on threads that share one queue, one stop flag and one finished count, all
 * guarded by one mutex. A task runs with that mutex released, so tasks overlap and may themselves
 * call submit().
 */
#include "core/pe/worker_pool.h"

namespace core::pe {

WorkerPool::WorkerPool(std::size_t threads) {
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i)
    threads_.emplace_back([this, i] { run(i); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  work_cv_.notify_all();
  threads_.clear(); // joins
}

void WorkerPool::submit(std::function<void(std::size_t)> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  work_cv_.notify_one();
}

std::size_t WorkerPool::finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

void WorkerPool::run(std::size_t worker) {
  for (;;) {
    std::function<void(std::size_t)> task;
    {
      std::unique_lock lock(mutex_);
      work_cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Tested before the queue is touched: the destructor has emptied it, and front() needs an
      // element.
      if (stopping_)
        return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task(worker);
    {
      std::lock_guard lock(mutex_);
      ++finished_;
    }
    finished_cv_.notify_all();
  }
}

} // namespace core::pe
