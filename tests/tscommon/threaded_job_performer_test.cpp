/*
 * Plays a polling GUI thread against a worker lambda and checks what the poller can observe at
 * each stage of a ThreadedJobPerformer's job. The usual path is create_job, which resets the
 * visible state, then run_threaded, reports made through the job on the worker, and polling until
 * the running flag drops, after which the final progress and error are read. Where an exact
 * interleaving matters, semaphores park the worker between steps so that the assertions run while
 * it stands still. Other tests cover cancellation, errors, destruction with a job still running,
 * and joining.
 */
#include "tscommon/threaded_job_performer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <pthread.h>
#include <semaphore>
#include <stdexcept>
#include <thread>

namespace {

using tscommon::JobInProgressError;
using tscommon::ThreadedJobPerformer;

// Hands control back and forth between the test (the GUI thread) and the worker.
struct Handshake {
  // Both start at zero, so whichever side arrives first blocks until the other releases. A binary
  // semaphore holds one permit at most, so each release has to be consumed before the next.
  std::binary_semaphore to_test{0};
  std::binary_semaphore to_worker{0};

  // Announces itself before blocking: the test may then look at everything the worker did up to
  // this point. Acquiring first would leave both sides waiting for each other.
  void worker_waits() {
    to_test.release();
    to_worker.acquire();
  }
  void test_waits_for_worker() { to_test.acquire(); }
  void let_worker_go() { to_worker.release(); }
};

// Polls as the progress dialog does, until the job is seen ended.
void wait_until_ended(const ThreadedJobPerformer& performer) {
  // There is no timeout, so a flag that is never lowered shows up as a hanging test.
  while (performer.job_running())
    std::this_thread::yield();
}

TEST(ThreadedJobPerformer, PollingThreadSeesProgressDescriptionsAndTheEnd) {
  ThreadedJobPerformer performer;
  Handshake h;
  auto job = performer.create_job();
  // -1 belongs to a job that has reported nothing yet, unlike 0 after start_job and nullopt once
  // the job has ended.
  EXPECT_EQ(performer.last_progress(), -1);
  EXPECT_EQ(performer.last_desc(), "");

  // The worker parks three times: before start_job, after it, and after set_progress. Each group
  // of assertions below therefore falls between two known steps.
  performer.run_threaded([&] {
    h.worker_waits();
    job->start_job(10, "Scanning");
    h.worker_waits();
    job->set_progress(5); // no description: the last one stays
    h.worker_waits();
  });
  // No handshake has taken place yet and the worker may not even be scheduled, so run_threaded
  // itself must have raised the flag before returning.
  EXPECT_TRUE(performer.job_running()) << "raised before the worker's first step";
  EXPECT_EQ(performer.last_progress(), -1);

  h.test_waits_for_worker();
  h.let_worker_go();
  h.test_waits_for_worker();
  EXPECT_EQ(performer.last_progress(), 0);
  EXPECT_EQ(performer.last_desc(), "Scanning");
  h.let_worker_go();
  h.test_waits_for_worker();
  // Progress is read back as a percentage of the maximum: 5 of 10 gives 50.
  EXPECT_EQ(performer.last_progress(), 50);
  EXPECT_EQ(performer.last_desc(), "Scanning");
  EXPECT_TRUE(performer.job_running());
  h.let_worker_go();

  wait_until_ended(performer);
  EXPECT_EQ(performer.last_progress(), std::nullopt);
  EXPECT_EQ(performer.last_error(), nullptr);
  EXPECT_EQ(performer.last_desc(), "Scanning");
}

TEST(ThreadedJobPerformer, ASecondJobIsRefusedWhileOneRunsAndLeavesItsStateAlone) {
  ThreadedJobPerformer performer;
  Handshake h;
  auto job = performer.create_job();
  performer.run_threaded([&] {
    job->start_job(4, "First");
    job->set_progress(1);
    h.worker_waits();
  });
  h.test_waits_for_worker();
  // Both entry points must refuse before they touch anything. A create_job that reset first and
  // threw afterwards would turn the 25 (1 of 4) into -1 and blank the description.
  EXPECT_THROW(performer.create_job(), JobInProgressError);
  EXPECT_THROW(performer.run_threaded([] {}), JobInProgressError);
  EXPECT_EQ(performer.last_progress(), 25);
  EXPECT_EQ(performer.last_desc(), "First");
  EXPECT_FALSE(performer.job_cancelled());
  h.let_worker_go();
  wait_until_ended(performer);

  // The performer is reusable as soon as the flag is down.
  auto second = performer.create_job();
  EXPECT_EQ(performer.last_progress(), -1);
  EXPECT_EQ(performer.last_desc(), "");
  std::atomic<bool> ran{false};
  performer.run_threaded([&] {
    second->start_job();
    ran = true;
  });
  wait_until_ended(performer);
  EXPECT_TRUE(ran);
}

TEST(ThreadedJobPerformer, CancellationUnwindsTheTargetAndRecordsNothing) {
  ThreadedJobPerformer performer;
  Handshake h;
  std::atomic<bool> went_past_cancel{false};
  auto job = performer.create_job();
  performer.run_threaded([&] {
    job->start_job(10, "Working");
    h.worker_waits();
    // The request was made while the worker was parked, so this call is certain to notice it. It
    // throws on the worker, which is why the next line is never reached.
    job->add_progress();
    went_past_cancel = true;
  });
  h.test_waits_for_worker();
  performer.set_job_cancelled(true);
  h.let_worker_go();
  wait_until_ended(performer);
  EXPECT_FALSE(went_past_cancel);
  // Cancelling travels as an exception but is not kept as an error. The poller tells it from a
  // normal finish by job_cancelled, which stays true until the next create_job.
  EXPECT_EQ(performer.last_error(), nullptr);
  EXPECT_EQ(performer.last_traceback(), "");
  EXPECT_EQ(performer.last_progress(), std::nullopt);
  EXPECT_TRUE(performer.job_cancelled());

  performer.create_job();
  EXPECT_FALSE(performer.job_cancelled()) << "a new job starts uncancelled";
}

TEST(ThreadedJobPerformer, ErrorIsKeptWithItsTypeAndMessage) {
  ThreadedJobPerformer performer;
  performer.create_job();
  performer.run_threaded([] { throw std::runtime_error("disk on fire"); });
  wait_until_ended(performer);
  ASSERT_NE(performer.last_error(), nullptr);
  // The text is the type name, a colon and what(). For a type without what(), such as the int in
  // the next test, it is the type name alone.
  EXPECT_EQ(performer.last_traceback(), "std::runtime_error: disk on fire");
  try {
    // Rethrowing shows that the stored pointer still holds the original type, not just a
    // std::exception with the same text.
    std::rethrow_exception(performer.last_error());
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "disk on fire");
  }

  performer.create_job();
  performer.run_threaded([] {});
  wait_until_ended(performer);
  EXPECT_EQ(performer.last_error(), nullptr) << "starting a job clears the previous error";
}

TEST(ThreadedJobPerformer, ErrorOfAnUnknownTypeIsKept) {
  ThreadedJobPerformer performer;
  // No create_job comes first: a target can run without a job to report through.
  performer.run_threaded([] { throw 42; });
  wait_until_ended(performer);
  ASSERT_NE(performer.last_error(), nullptr);
  EXPECT_EQ(performer.last_traceback(), "int");
}

// A wrong publishing order shows up as a poll that sees the job ended but not yet its error, or
// no progress while the job still runs. Many short jobs, each polled as tightly as possible and
// followed at once by the next, give such a window every chance to be hit.
TEST(ThreadedJobPerformer, APollThatSeesTheJobEndedSeesItsError) {
  ThreadedJobPerformer performer;
  for (int round = 0; round < 300; ++round) {
    auto job = performer.create_job();
    // Created right after the previous job was seen ended: that job's worker must not clear
    // the new job's progress on its way out.
    ASSERT_EQ(performer.last_progress(), -1) << "round " << round;
    performer.run_threaded([&job] {
      job->start_job();
      throw std::runtime_error("boom");
    });
    for (;;) {
      // The order of these three reads matters. The worker stores the error, lowers the flag and
      // then clears the progress, so the poller reads them in reverse. Reading the flag first
      // could see a running job that ends before the progress is read, and the check would fail
      // without any fault.
      const std::optional<int> progress = performer.last_progress();
      const bool running = performer.job_running();
      const bool has_error = performer.last_error() != nullptr;
      if (!progress) {
        ASSERT_FALSE(running) << "progress cleared before the flag went down, round " << round;
      }
      if (!running) {
        ASSERT_TRUE(has_error) << "flag down before the error was stored, round " << round;
        break;
      }
      std::this_thread::yield();
    }
  }
}

TEST(ThreadedJobPerformer, DestructionStopsAndJoinsARunningJob) {
  std::atomic<bool> unwound{false};
  {
    // Declared before the performer, so that they outlive its destructor's join.
    Handshake h;
    std::unique_ptr<tscommon::Job> job;
    ThreadedJobPerformer performer;
    job = performer.create_job();
    performer.run_threaded([&] {
      job->start_job();
      h.worker_waits();
      // The loop below has no exit but an exception, so this destructor runs only when
      // check_if_cancelled throws and the stack unwinds.
      struct SetOnExit {
        std::atomic<bool>& flag;
        ~SetOnExit() { flag = true; }
      } guard{unwound};
      for (;;)
        job->check_if_cancelled();
    });
    h.test_waits_for_worker();
    // Without this the worker would stay parked in acquire, never reach check_if_cancelled, and
    // the performer's destructor would wait for it forever.
    h.let_worker_go();
  }
  EXPECT_TRUE(unwound);
}

TEST(ThreadedJobPerformer, AJobOutlivesItsPerformer) {
  std::unique_ptr<tscommon::Job> job;
  {
    ThreadedJobPerformer performer;
    job = performer.create_job();
  }
  // These calls run with the performer already destroyed, so the job must not reach it through a
  // dangling reference.
  job->start_job(10, "Nobody listens");
  job->set_progress(5);
  SUCCEED() << "reports after the performer is gone go nowhere";
}

TEST(ThreadedJobPerformer, DestroyingItCancelsAndWaitsForTheWorker) {
  std::atomic<bool> unwound{false};
  {
    ThreadedJobPerformer performer;
    auto job = performer.create_job();
    std::binary_semaphore started{0};
    // A captured unique_ptr would make the lambda move-only. The shared_ptr keeps it copyable and
    // lets the target own its job.
    performer.run_threaded([&, job = std::shared_ptr<tscommon::Job>(std::move(job))] {
      started.release();
      try {
        for (;;)
          job->check_if_cancelled();
      } catch (const tscommon::JobCancelled&) {
        unwound = true;
        // Passes the cancellation on to the performer; swallowing it here would look like a normal
        // return.
        throw;
      }
    });
    started.acquire();
  }
  EXPECT_TRUE(unwound);
}

TEST(ThreadedJobPerformer, WorkersNeverReceiveTheProcessSignals) {
  ThreadedJobPerformer performer;
  // Neither 0 nor 1, so a target that never ran cannot be mistaken for an answer.
  std::atomic<int> interrupt_blocked{-1};
  performer.run_threaded([&] {
    sigset_t mask;
    // With a null new set the call changes nothing and only reports the calling thread's mask.
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    interrupt_blocked = sigismember(&mask, SIGINT);
  });
  performer.join();
  EXPECT_EQ(interrupt_blocked, 1);
  sigset_t mine;
  pthread_sigmask(SIG_SETMASK, nullptr, &mine);
  EXPECT_EQ(sigismember(&mine, SIGINT), 0) << "the starting thread keeps its own mask";
}

// A std::thread may be joined only once, so join has to coordinate its callers itself. The worker
// is held back until the second joiner exists, which lets the two calls overlap.
TEST(ThreadedJobPerformer, JoinFromTwoThreadsAtOnce) {
  ThreadedJobPerformer performer;
  std::binary_semaphore go{0};
  performer.run_threaded([&] { go.acquire(); });
  std::thread other([&] { performer.join(); });
  go.release();
  performer.join();
  other.join();
  EXPECT_FALSE(performer.job_running());
}

} // namespace
