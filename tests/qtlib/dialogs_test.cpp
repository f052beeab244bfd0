/*
 * Drives the about box, the error report dialog, the hook for unhandled exceptions and the
 * centring of a window as a user would meet them. Widgets are found by searching a dialog's
 * children, and buttons are clicked directly, so results can be checked right after the click.
 * Addresses that would open a browser go to a recording object instead. The exception test needs a
 * running event loop: timers raise the errors, and another timer polls for the modal reports and
 * closes them.
 */
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "qtlib/about_box.h"
#include "qtlib/error_report_dialog.h"
#include "qtlib/excepthook.h"
#include "qtlib/screen.h"
#include "support/log_capture.h"

// Receives the addresses that desktop services would open in the browser.
class UrlRecorder : public QObject {
  Q_OBJECT

public:
  QList<QUrl> opened;

public slots:
  // Qt calls this by its name, as given to setUrlHandler, so it has to remain a slot with this
  // name and a QUrl parameter.
  void open(const QUrl& url) { opened.push_back(url); }
};

namespace {

QStringList label_texts(const QWidget& widget) {
  QStringList out;
  for (const QLabel* label : widget.findChildren<QLabel*>())
    out.push_back(label->text());
  return out;
}

// Compares the whole text exactly and returns the first match, or null if there is none.
QPushButton* button_named(const QWidget& widget, const QString& text) {
  for (QPushButton* button : widget.findChildren<QPushButton*>()) {
    if (button->text() == text)
      return button;
  }
  return nullptr;
}

// Runs the event loop until `done` holds, or gives up after a few seconds.
template <class Predicate> bool wait_until(Predicate done) {
  QElapsedTimer timer;
  timer.start();
  // With a time limit, processEvents handles what is pending for up to 10 ms and returns early if
  // nothing is left, so the loop keeps asking. The condition is evaluated once more after the
  // loop, so one that came true in the last round still counts.
  while (!done() && timer.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

TEST(AboutBox, ShowsTheLogoNameAndVersionAndClosesOnOk) {
  qtlib::AboutBox box(nullptr, QStringLiteral("logo_se"));
  EXPECT_EQ(box.windowTitle(), QStringLiteral("About Fennikin"));
  // Equal minimum and maximum sizes mean that the user can't resize the box.
  EXPECT_EQ(box.minimumSize(), QSize(400, 290));
  EXPECT_EQ(box.maximumSize(), QSize(400, 290));
  EXPECT_FALSE(box.windowFlags() & Qt::WindowMaximizeButtonHint);
  const QStringList texts = label_texts(box);
  EXPECT_TRUE(texts.contains(QStringLiteral("Fennikin")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Version 4.1.0")));
  // Labels that show text have a null pixmap, so one label with a real pixmap is enough to prove
  // that the logo was loaded.
  bool has_logo = false;
  for (const QLabel* label : box.findChildren<QLabel*>())
    has_logo = has_logo || !label->pixmap().isNull();
  EXPECT_TRUE(has_logo);

  box.show();
  box.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(box.result(), QDialog::Accepted);
  EXPECT_FALSE(box.isVisible());
}

TEST(ErrorReportDialog, ShowsTheErrorAndOpensTheIssueTracker) {
  UrlRecorder recorder;
  // The handler applies to the whole process: https addresses go to the recorder until the handler
  // is unset at the end of the test.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
  qtlib::ErrorReportDialog dialog(nullptr, QStringLiteral("https://example.org/issues"),
                                  QStringLiteral("std::runtime_error: bad {}\nwhere"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Error Report"));
  // The error text follows the name, the version and a blank line. Its braces must come through
  // unchanged and not be taken for a placeholder.
  EXPECT_EQ(dialog.errorText(), QStringLiteral("Application Name: Fennikin\nVersion: 4.1.0\n\n"
                                               "std::runtime_error: bad {}\nwhere"));
  EXPECT_TRUE(dialog.findChild<QPlainTextEdit*>()->isReadOnly());

  dialog.show();
  QPushButton* github = button_named(dialog, QStringLiteral("Go to Github"));
  ASSERT_NE(github, nullptr);
  EXPECT_TRUE(github->isDefault());
  EXPECT_GE(github->minimumWidth(), 110);
  github->click();
  ASSERT_EQ(recorder.opened.size(), 1);
  EXPECT_EQ(recorder.opened[0], QUrl(QStringLiteral("https://example.org/issues")));
  // Opening the tracker leaves the report open, so its text can still be copied; only the Close
  // button ends the dialog.
  EXPECT_TRUE(dialog.isVisible());

  button_named(dialog, QStringLiteral("Close"))->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

// Errors that escape an event handler are shown, one dialog each, and the program goes on; one
// raised while a report is open is reported the same way.
TEST(Excepthook, UnhandledErrorsReachTheReportDialogAndTheProgramGoesOn) {
  qtlib::install_excepthook(QStringLiteral("https://example.org/issues"));
  const testing_support::LogCapture log;
  QStringList reports;
  QTimer closer;
  closer.setInterval(5);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<qtlib::ErrorReportDialog*>(QApplication::activeModalWidget());
    // The timer fires again and again while a report is open. The property marks a dialog that has
    // been handled, so each report is recorded once.
    if (!dialog || dialog->property("seen").toBool())
      return;
    dialog->setProperty("seen", true);
    reports.push_back(dialog->errorText());
    if (reports.size() == 1) {
      // Thrown from an event that runs while the first report is still open, so the second error
      // is raised inside the first dialog's event loop.
      QTimer::singleShot(0, [] { throw std::logic_error("second"); });
      return;
    }
    // The second report closes first, then the first one.
    dialog->reject();
    // When this fires the second dialog has been rejected, so the active modal widget is the first
    // report again.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  });
  closer.start();
  bool after = false;
  QTimer::singleShot(0, [] { throw std::runtime_error("first"); });
  // Shows that an event queued behind the throwing one is still delivered.
  QTimer::singleShot(1, [&] { after = true; });

  // Two reports alone are not enough: the first dialog must also have closed before the locals
  // used by the timer's lambda go away.
  ASSERT_TRUE(
      wait_until([&] { return reports.size() == 2 && !QApplication::activeModalWidget(); }));
  EXPECT_TRUE(after);
  EXPECT_TRUE(reports[0].contains(QStringLiteral("std::runtime_error: first")));
  EXPECT_TRUE(reports[0].contains(QStringLiteral("handled the event")));
  EXPECT_TRUE(reports[1].contains(QStringLiteral("std::logic_error: second")));
  EXPECT_TRUE(log.has("ERROR Unhandled error: std::runtime_error: first"));
}

// Off the GUI thread nothing can show a dialog: the error ends the process, but not unrecorded.
TEST(ExcepthookDeathTest, AnErrorThatEndsTheProcessIsLoggedFirst) {
  // The threadsafe style runs the test program anew for the dying statement instead of continuing
  // in a plain fork, which matters because the statement starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // An exception that leaves a std::thread's function calls std::terminate. The expected text is
  // matched against what the dying process wrote to standard error.
  EXPECT_DEATH(
      {
        qtlib::install_excepthook(QStringLiteral("https://example.org/issues"));
        std::thread([] { throw std::runtime_error("worker failed"); }).join();
      },
      "CRITICAL Unhandled error ended the program: std::runtime_error: worker failed");
}

TEST(MoveToScreenCenter, CentresTheFrameOnTheAvailableArea) {
  QWidget widget;
  widget.resize(200, 100);
  // Shown before it is moved, because the frame around a window is known only once the window is
  // on screen.
  widget.show();
  qtlib::moveToScreenCenter(widget);
  const QRect available = widget.screen()->availableGeometry();
  // QRect::center rounds to whole pixels, so a difference of one is accepted.
  EXPECT_LE((widget.frameGeometry().center() - available.center()).manhattanLength(), 1);
}

} // namespace

#include "dialogs_test.moc"
