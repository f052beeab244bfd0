/*
 * Spreads indexed work over short-lived threads that draw indexes from a shared counter, while the
 * caller waits and polls the job for cancellation. A failure or cancellation sets one stop flag,
 * which workers read between items and stop_requested exposes to the work itself. All shared state
 * lives in the caller's frame, so the threads are joined before it goes.
 */
#include "tscommon/parallel.h"

#include "tscommon/worker_thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tscommon {
namespace {

constexpr auto CANCEL_CHECK_INTERVAL = std::chrono::milliseconds(100);

// The stop flag of the parallel_for whose worker this thread is.
thread_local const std::atomic<bool>* current_stop = nullptr;

} // namespace

std::size_t core_count() {
  static const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return cores;
}

void parallel_for(std::size_t count, const std::function<void(std::size_t)>& work, Job& j,
                  std::size_t threads) {
  if (count == 0)
    return;
  // Never more threads than items: 3 items with 8 threads requested start 3.
  const std::size_t thread_count = std::min(count, threads == 0 ? core_count() : threads);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t running = thread_count;
  std::exception_ptr error;

  auto worker = [&] {
    current_stop = &stop;
    while (!stop.load(std::memory_order_relaxed)) {
      // Each index goes to one worker; the counter may run past count, which ends the loop.
      std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count)
        break;
      try {
        work(i);
      } catch (...) {
        std::lock_guard lock(mutex);
        // Later exceptions are dropped.
        if (!error)
          error = std::current_exception();
        stop = true;
      }
    }
    current_stop = nullptr;
    std::lock_guard lock(mutex);
    --running;
    finished.notify_one();
  };

  std::vector<std::jthread> workers;
  workers.reserve(thread_count);
  for (std::size_t t = 0; t < thread_count; ++t)
    workers.push_back(start_worker_thread<std::jthread>(worker));

  std::unique_lock lock(mutex);
  while (running > 0) {
    if (finished.wait_for(lock, CANCEL_CHECK_INTERVAL, [&] { return running == 0; }))
      break;
    // Workers need this mutex to finish, so holding it through the join below would deadlock.
    lock.unlock();
    try {
      j.check_if_cancelled();
    } catch (...) {
      stop = true;
      workers.clear(); // joins
      throw;
    }
    lock.lock();
  }
  lock.unlock();
  workers.clear();
  // Read without the lock, as every worker has been joined.
  if (error)
    std::rethrow_exception(error);
}

bool stop_requested() {
  return current_stop && current_stop->load(std::memory_order_relaxed);
}

} // namespace tscommon
