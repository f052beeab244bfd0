/*
 * Runs jobs on a worker thread and checks what the progress window tells its dialog when the test
 * thread polls it with pulse(). Progress, closing, the finish function and errors all surface in
 * pulse(), so each test alternates between moving the worker and pulsing. A pair of semaphores
 * parks the worker at known points, which makes the logged callbacks repeatable without sleeping.
 * Before the final pulse a test lets the worker go and joins it, so that this pulse is sure to
 * find the job ended.
 */
#include "tscommon/gui/progress_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fakes.h"

namespace {

using gui_testing::CallLog;
using tscommon::Job;
using tscommon::JobInProgressError;
using tscommon::gui::ProgressWindow;
using tscommon::gui::ProgressWindowView;
using tscommon::gui::TextFieldView;

struct DiskError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The dialog: bound to the window and to both of its text fields, as the toolkit side does.
class FakeDialog : public ProgressWindowView, public TextFieldView {
public:
  // Binding may call back into this object at once. That works because both members are
  // initialised before the body runs, and the final take() drops whatever was logged.
  explicit FakeDialog(ProgressWindow& window) : window_(window) {
    window.set_view(this);
    window.jobdesc_textfield().set_view(this);
    window.progressdesc_textfield().set_view(this);
    log.take();
  }
  // The dialog is declared after its window and so dies first; all three bindings must be released
  // before the window could use them again.
  ~FakeDialog() override {
    window_.progressdesc_textfield().set_view(nullptr);
    window_.jobdesc_textfield().set_view(nullptr);
    window_.set_view(nullptr);
  }

  void show() override { log.add("show"); }
  void close() override { log.add("close"); }
  void set_progress(int progress) override { log.add("progress " + std::to_string(progress)); }
  // One override serves both text fields, so an entry shows both texts and does not tell which
  // field changed.
  void refresh() override {
    log.add("texts '" + window_.jobdesc_textfield().text() + "' '" +
            window_.progressdesc_textfield().text() + "'");
  }

  CallLog log;

private:
  ProgressWindow& window_;
};

// Hands control back and forth between the test (the GUI thread) and the worker.
struct Handshake {
  // Both start at zero, so an acquire blocks until the other side releases. A release made early
  // is remembered, so it does not matter which thread arrives first.
  std::binary_semaphore to_test{0};
  std::binary_semaphore to_worker{0};

  // To be called from the job. Releasing must come before acquiring, or both threads would wait
  // for each other.
  void worker_waits() {
    to_test.release();
    to_worker.acquire();
  }
  void test_waits_for_worker() { to_test.acquire(); }
  void let_worker_go() { to_worker.release(); }
  // Lets the worker go and waits for its next stop.
  void step() {
    let_worker_go();
    test_waits_for_worker();
  }
};

TEST(ProgressWindow, RunShowsTheDialogThenPulsesFollowTheJobUntilItFinishes) {
  std::vector<std::string> finished;
  ProgressWindow window([&](const std::string& jobid) { finished.push_back(jobid); });
  FakeDialog dialog(window);
  Handshake h;

  window.run("job_scan", "Scanning", [&](Job& job) {
    h.worker_waits();
    job.start_job(10, "Reading");
    job.set_progress(5);
    h.worker_waits();
    job.set_progress(10); // no description: the label stays
    h.worker_waits();
  });
  // Both label refreshes come before "show", so the dialog opens with the job's description
  // already in place.
  EXPECT_EQ(dialog.log.take(),
            (std::vector<std::string>{"texts '' ''", "texts 'Scanning' ''", "show"}));
  EXPECT_EQ(window.jobid(), "job_scan");

  // The worker is parked before start_job, so there is no total to compute a percentage from and
  // -1 is reported.
  h.test_waits_for_worker();
  window.pulse();
  EXPECT_EQ(dialog.log.take(), std::vector<std::string>{"progress -1"}) << "no percentage yet";

  h.step();
  // 5 of 10 gives 50. The text line comes first because "Reading" is new; the next pulse finds the
  // same label and logs only the number.
  window.pulse();
  EXPECT_EQ(dialog.log.take(),
            (std::vector<std::string>{"texts 'Scanning' 'Reading'", "progress 50"}));
  window.pulse();
  EXPECT_EQ(dialog.log.take(), std::vector<std::string>{"progress 50"}) << "same label: no refresh";

  h.step();
  window.pulse();
  EXPECT_EQ(dialog.log.take(), std::vector<std::string>{"progress 100"});
  // Full progress is not the end: the job function is still parked, so the finish function must
  // not have been called.
  EXPECT_TRUE(finished.empty());

  h.let_worker_go();
  // Without the join, the pulse could arrive while the job is still returning and log "progress
  // 100" instead of "close".
  window.join();
  window.pulse();
  EXPECT_EQ(dialog.log.take(), std::vector<std::string>{"close"});
  EXPECT_EQ(finished, std::vector<std::string>{"job_scan"});

  window.pulse();
  EXPECT_TRUE(dialog.log.take().empty()) << "a stray pulse after the end reports nothing twice";
  EXPECT_EQ(finished.size(), 1u);
}

TEST(ProgressWindow, ASecondRunIsRefusedAndTheRunningJobKeepsItsIdentity) {
  std::vector<std::string> finished;
  ProgressWindow window([&](const std::string& jobid) { finished.push_back(jobid); });
  FakeDialog dialog(window);
  Handshake h;
  window.run("job_scan", "Scanning", [&](Job& job) {
    job.start_job(1, "Reading");
    h.worker_waits();
  });
  h.test_waits_for_worker();
  dialog.log.take();

  // Atomic because a wrongly accepted job would write it from the worker thread.
  std::atomic<bool> second_ran{false};
  EXPECT_THROW(window.run("job_copy", "Copying", [&](Job&) { second_ran = true; }),
               JobInProgressError);
  // The refusal has to come before any state changes: a rejected run must not show the dialog,
  // relabel it or replace the job id.
  EXPECT_TRUE(dialog.log.take().empty());
  EXPECT_EQ(window.jobid(), "job_scan");
  EXPECT_EQ(window.jobdesc_textfield().text(), "Scanning");
  EXPECT_EQ(window.last_desc(), "Reading");

  h.let_worker_go();
  window.join();
  window.pulse();
  EXPECT_EQ(finished, std::vector<std::string>{"job_scan"});
  EXPECT_FALSE(second_ran);
}

TEST(ProgressWindow, ACancelledJobLeavesTheDialogAloneUntilItStopsThenClosesIt) {
  bool finished = false;
  ProgressWindow window([&](const std::string&) { finished = true; });
  FakeDialog dialog(window);
  window.cancel();
  EXPECT_FALSE(window.job_cancelled()) << "cancel without a job changes nothing";

  Handshake h;
  std::atomic<bool> went_past_cancel{false};
  window.run("job_delete", "Sending to Trash", [&](Job& job) {
    job.start_job(10, "Deleting");
    h.worker_waits();
    // Once the job is cancelled, add_progress leaves the job function by an exception, so the flag
    // after it stays false.
    job.add_progress();
    went_past_cancel = true;
  });
  h.test_waits_for_worker();
  dialog.log.take();

  window.cancel();
  EXPECT_TRUE(window.job_cancelled());
  // The worker is still parked, so the job is cancelled but not over; closing has to wait for the
  // pulse after it has really stopped.
  window.pulse();
  EXPECT_TRUE(dialog.log.take().empty()) << "winding down: the dialog is not touched";

  h.let_worker_go();
  window.join();
  window.pulse();
  EXPECT_EQ(dialog.log.take(), std::vector<std::string>{"close"});
  EXPECT_FALSE(finished);
  EXPECT_FALSE(went_past_cancel);
}

TEST(ProgressWindow, AnErrorReachesTheErrorFunctionOnThePollingThreadWithItsTypeAndMessage) {
  struct Case {
    bool error_func_answer;
    bool cancelled;
    int expected_finishes;
  };
  const Case cases[] = {
      {/*error_func_answer=*/true, /*cancelled=*/false, /*expected_finishes=*/1},
      {/*error_func_answer=*/false, /*cancelled=*/false, /*expected_finishes=*/0},
      // The error is handed on even for a cancelled job, which never finishes.
      {/*error_func_answer=*/true, /*cancelled=*/true, /*expected_finishes=*/0},
  };
  // Each case gets its own window and dialog. The answer of the error function decides whether the
  // finish function still runs, giving 1 for true and 0 for false, but a cancelled job gives 0
  // even for true.
  for (const Case& c : cases) {
    SCOPED_TRACE("answer " + std::to_string(c.error_func_answer) + ", cancelled " +
                 std::to_string(c.cancelled));
    int finishes = 0;
    std::vector<std::string> errors;
    std::thread::id error_thread;
    ProgressWindow window([&](const std::string&) { ++finishes; },
                          [&](const std::string& jobid, const std::exception_ptr& error) {
                            // Compared below with the test's own thread id, to show that the
                            // callback runs inside pulse() and not on the worker.
                            error_thread = std::this_thread::get_id();
                            try {
                              // Rethrowing recovers the concrete type: only a DiskError is caught
                              // here, so an error that had lost its type would escape and fail the
                              // test.
                              std::rethrow_exception(error);
                            } catch (const DiskError& e) {
                              errors.push_back(jobid + ": " + e.what());
                            }
                            return c.error_func_answer;
                          });
    FakeDialog dialog(window);
    Handshake h;
    window.run("job_move", "Moving", [&](Job& job) {
      job.start_job(2);
      h.worker_waits();
      throw DiskError("disk on fire");
    });
    h.test_waits_for_worker();
    // Cancelled while the worker is parked, so the job ends with its own DiskError after the
    // cancellation was already requested.
    if (c.cancelled)
      window.cancel();
    h.let_worker_go();
    window.join();
    dialog.log.take();

    window.pulse();
    EXPECT_EQ(dialog.log.take(), std::vector<std::string>{"close"});
    EXPECT_EQ(errors, std::vector<std::string>{"job_move: disk on fire"});
    EXPECT_EQ(error_thread, std::this_thread::get_id());
    EXPECT_EQ(finishes, c.expected_finishes);
  }
}

TEST(ProgressWindow, WithoutAnErrorFunctionTheErrorIsRaisedAgainOutOfPulse) {
  bool finished = false;
  ProgressWindow window([&](const std::string&) { finished = true; });
  FakeDialog dialog(window);
  window.run("job_scan", "Scanning", [](Job&) { throw DiskError("disk on fire"); });
  // No handshake is needed here: the job throws straight away, and joining guarantees that its
  // error is waiting for the pulse.
  window.join();
  dialog.log.take();

  try {
    window.pulse();
    ADD_FAILURE() << "pulse should raise the job's error";
  } catch (const DiskError& e) {
    EXPECT_STREQ(e.what(), "disk on fire");
  }
  EXPECT_EQ(dialog.log.take(), std::vector<std::string>{"close"}) << "closed before raising";
  EXPECT_NE(window.last_traceback().find("DiskError: disk on fire"), std::string::npos)
      << window.last_traceback();
  EXPECT_FALSE(finished);
  // The error was consumed by the first pulse, so a later timer tick does not raise it again.
  EXPECT_NO_THROW(window.pulse()) << "raised once only";
}

TEST(ProgressWindow, DestroyingTheWindowStopsAndWaitsForItsJob) {
  bool finished = false;
  // Declared outside the block, like `finished`, because the callbacks hold references to both
  // until the window is gone.
  std::binary_semaphore started{0};
  {
    ProgressWindow window([&](const std::string&) { finished = true; });
    window.run("job_scan", "Scanning", [&](Job& job) {
      started.release();
      // Only the exception from check_if_cancelled ends this loop, so the window's destructor has
      // to cancel before it waits; waiting alone would hang the test.
      for (;;)
        job.check_if_cancelled();
    });
    // Makes sure the job is really running when the window is destroyed, not merely scheduled.
    started.acquire();
  }
  EXPECT_FALSE(finished);
}

} // namespace
