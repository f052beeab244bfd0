/*
 * Runs jobs on a worker thread and follows them in a Qt progress dialog. The worker reports to the
 * model, and the dialog shows the reports once the test's event loop runs. The jobs wait on a
 * shared flag, so a test can look at the dialog halfway and then let the job go on or cancel it. A
 * job that ends normally is added to the list of finished ones; a cancelled one is not.
 */
#include "qtlib/progress_window.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "tscommon/gui/progress_window.h"
#include "tscommon/job.h"

namespace {

// Long enough for any pulse on a loaded machine; the tests end as soon as what they wait for holds.
constexpr int WAIT_MS = 20000;

class ProgressDialog : public testing::Test {
protected:
  ProgressDialog() { parent.show(); }
  ~ProgressDialog() override {
    // The flag must be set before the join, or a job still waiting for it would never end. The
    // join belongs in the destructor's body because the worker uses members, and those are
    // destroyed right after it.
    release = true;
    model.join();
  }

  // Reports until released or cancelled.
  void wait_for_release(tscommon::Job& job) {
    while (!release) {
      // Throws JobCancelled once the job is cancelled, which is the other way out of this loop.
      job.check_if_cancelled();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  QWidget parent;
  std::vector<std::string> finished;
  tscommon::gui::ProgressWindow model{
      [this](const std::string& jobid) { finished.push_back(jobid); }};
  qtlib::ProgressWindow adapter{&parent, model};
  std::atomic<bool> release = false;
};

TEST_F(ProgressDialog, FollowsAWorkerThreadJobToItsEnd) {
  model.run("scan", "Scanning", [this](tscommon::Job& job) {
    job.start_job(100);
    job.set_progress(50, "Half way");
    wait_for_release(job);
    job.set_progress(100, "Done");
  });
  QProgressDialog* dialog = adapter.dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->isModal());
  EXPECT_EQ(dialog->parentWidget(), &parent);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Scanning"));
  // No events have been processed since the job was started, so the label is still empty even if
  // the worker has already reported "Half way".
  EXPECT_EQ(dialog->labelText(), QString());
  EXPECT_EQ(dialog->maximum(), 100);
  EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint);

  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return dialog->value() == 50 && dialog->labelText() == QStringLiteral("Half way"); },
      WAIT_MS));
  release = true;
  EXPECT_TRUE(QTest::qWaitFor([&] { return !finished.empty(); }, WAIT_MS));
  EXPECT_EQ(finished, std::vector<std::string>{"scan"});
  EXPECT_EQ(adapter.dialog(), nullptr);
}

TEST_F(ProgressDialog, CancelHidesTheDialogAndTheJobEndsWithoutFinishing) {
  std::atomic<bool> stopped_by_cancel = false;
  model.run("scan", "Scanning", [&](tscommon::Job& job) {
    try {
      wait_for_release(job);
    } catch (const tscommon::JobCancelled&) {
      stopped_by_cancel = true;
      // Thrown on, because a job function that returned normally would look like one that had
      // finished.
      throw;
    }
  });
  QProgressDialog* dialog = adapter.dialog();
  ASSERT_NE(dialog, nullptr);
  auto* cancel = dialog->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));

  QTest::mouseClick(cancel, Qt::LeftButton);
  // The click hides the dialog at once, but it exists until the worker has noticed the
  // cancellation and the event loop has handled its end.
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(model.job_cancelled());
  EXPECT_TRUE(QTest::qWaitFor([&] { return adapter.dialog() == nullptr; }, WAIT_MS));
  EXPECT_TRUE(stopped_by_cancel);
  EXPECT_TRUE(finished.empty());

  // The window is ready for the next job.
  release = true;
  model.run("load", "Loading", [](tscommon::Job&) {});
  // Even a job that does nothing leaves its dialog in place until events are processed, so it can
  // be examined here.
  ASSERT_NE(adapter.dialog(), nullptr);
  EXPECT_EQ(adapter.dialog()->windowTitle(), QStringLiteral("Loading"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !finished.empty(); }, WAIT_MS));
  EXPECT_EQ(finished, std::vector<std::string>{"load"});
}

} // namespace
