#pragma once

#include <csignal>
#include <thread>
#include <utility>

#include <pthread.h>

namespace tscommon {

// Blocks the process's asynchronous signals on the calling thread while it lives. Threads inherit
// the mask of the thread that starts them, so a worker started meanwhile never runs a signal
// handler: the handlers run on the thread that installed them and may touch its state. Signals
// that a fault raises (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP) stay unblocked.
class AsyncSignalsBlocked {
public:
  AsyncSignalsBlocked() {
    sigset_t blocked;
    sigfillset(&blocked);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP})
      sigdelset(&blocked, fault);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
  }
  ~AsyncSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  AsyncSignalsBlocked(const AsyncSignalsBlocked&) = delete;
  AsyncSignalsBlocked& operator=(const AsyncSignalsBlocked&) = delete;

private:
  sigset_t previous_;
};

// A thread of ours: it never receives the process's asynchronous signals.
template <class Thread = std::thread, class F> Thread start_worker_thread(F&& function) {
  AsyncSignalsBlocked blocked;
  return Thread(std::forward<F>(function));
}

} // namespace tscommon
