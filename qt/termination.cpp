/*
 * Carries a signal from the handler to the controller through `requested`, which the timer polls;
 * signals arriving between two ticks merge into one request.
 */
#include "qt/termination.h"

#include "qt/app.h"

#include <csignal>

namespace fkqt {

namespace {

volatile std::sig_atomic_t requested = 0;

extern "C" void signalHandler(int) {
  requested = 1;
}

constexpr int SIGNALS[] = {
    SIGINT,
    SIGTERM,
#ifdef SIGQUIT
    SIGQUIT,
#endif
};

} // namespace

TerminationWatch::TerminationWatch(QObject* parent) : QObject(parent) {
  requested = 0;
  for (int sig : SIGNALS)
    std::signal(sig, signalHandler);
  connect(&timer_, &QTimer::timeout, this, &TerminationWatch::check);
  timer_.start(INTERVAL_MS);
}

TerminationWatch::~TerminationWatch() {
  for (int sig : SIGNALS)
    std::signal(sig, SIG_DFL);
}

void TerminationWatch::check() {
  if (!requested || !controller_)
    return;
  // Cleared before the emit, so a signal that comes while the slots run is kept for the next tick.
  requested = 0;
  emit controller_->terminationRequested();
}

} // namespace fkqt
