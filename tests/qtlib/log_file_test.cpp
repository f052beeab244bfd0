/*
 * Checks the log file and the logging setup built on it by writing records and then reading the
 * file back. The logging object lives in an inner block in most tests, because the file is read
 * only after that object is gone. The setup tests work in the application's data folder and remove
 * it afterwards. One of them closes the process's standard streams to see that text written there
 * becomes log records, and has to restore them before it checks anything.
 */
#include "qtlib/log_file.h"

#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include "qtlib/text_conversion.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using testing_support::read_file;
using testing_support::TempDir;

// Empty parts are skipped, so the newline that ends the last record does not count as another
// line.
QStringList lines_of(const tscommon::Path& path) {
  return qtlib::to_qstring(read_file(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(LogFile, OneLinePerRecordWithTimeLevelAndMessage) {
  const TempDir dir;
  const tscommon::Path path = dir / "debug.log";
  // Content from an earlier run must survive: the log appends to an existing file.
  dir.create_file("debug.log", "earlier line\n");
  {
    // Of the four records that follow, only the warning and the error may arrive. The debug record
    // is below the threshold, and the last warning comes after the log has ended. With the earlier
    // line that makes three.
    qtlib::LogFile log(qtlib::path_to_qstring(path));
    tscommon::log::warning("disk %s is full", "/dev/sda1");
    tscommon::log::error("caf\xc3\xa9");
    tscommon::log::debug("below the threshold");
  }
  {
    const testing_support::LogCapture elsewhere;
    tscommon::log::warning("after the file was closed");
  }
  const QStringList lines = lines_of(path);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], QStringLiteral("earlier line"));
  // The time has a comma before its three digits of milliseconds; the two groups capture the level
  // and the message.
  const QRegularExpression stamp(
      QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} - (WARNING|ERROR) - (.*)$)"));
  const auto first = stamp.match(lines[1]);
  ASSERT_TRUE(first.hasMatch()) << lines[1].toStdString();
  EXPECT_EQ(first.captured(1), QStringLiteral("WARNING"));
  EXPECT_EQ(first.captured(2), QStringLiteral("disk /dev/sda1 is full"));
  const auto second = stamp.match(lines[2]);
  ASSERT_TRUE(second.hasMatch()) << lines[2].toStdString();
  EXPECT_EQ(second.captured(2), QStringLiteral("café"));
}

TEST(LogFile, RecordsFromManyThreadsStayWhole) {
  const TempDir dir;
  const tscommon::Path path = dir / "debug.log";
  {
    qtlib::LogFile log(qtlib::path_to_qstring(path));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([t] {
        for (int i = 0; i < 200; ++i)
          tscommon::log::warning("thread %d line %d with some text to widen the window", t, i);
      });
    }
    // The threads are joined inside the block, so the log outlives all who write to it.
    for (auto& thread : threads)
      thread.join();
  }
  const QStringList lines = lines_of(path);
  // Four threads with 200 records each make 800 lines. The count reveals lost or split records,
  // and the pattern below, anchored at both ends, reveals records mixed into each other.
  EXPECT_EQ(lines.size(), 800);
  const QRegularExpression whole(QStringLiteral(
      R"(^[-\d :,]+ - WARNING - thread \d line \d+ with some text to widen the window$)"));
  for (const QString& line : lines)
    ASSERT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
}

TEST(LogFile, UnwritableFileIsAnError) {
  // The log file does not create a missing folder; setupQtLogging does that for the data folder.
  const TempDir dir;
  EXPECT_THROW(qtlib::LogFile(qtlib::path_to_qstring(dir / "missing/debug.log")),
               std::system_error);
}

TEST(SetupQtLogging, CreatesTheDataFolderAndLogsIntoDebugLog) {
  const QString folder = qtlib::appdata_folder();
  // Stops the test before the recursive removal, because QDir takes an empty path for the current
  // directory.
  ASSERT_FALSE(folder.isEmpty());
  QDir(folder).removeRecursively();
  {
    const qtlib::QtLogging logging = qtlib::setupQtLogging();
    ASSERT_NE(logging.log_file, nullptr);
    EXPECT_EQ(logging.log_file->path(), QDir(folder).filePath(QStringLiteral("debug.log")));
    tscommon::log::warning("into the data folder");
  }
  const tscommon::Path log = qtlib::qstring_to_path(folder) / "debug.log";
  EXPECT_TRUE(lines_of(log).last().endsWith(QStringLiteral(" - WARNING - into the data folder")));
  QDir(folder).removeRecursively();
}

// A windowed process has no standard streams: what is written there ends up in the log.
TEST(SetupQtLogging, TextForMissingStandardStreamsBecomesWarnings) {
  const QString folder = qtlib::appdata_folder();
  QDir(folder).removeRecursively();
  // Text still in the stdio buffers has to leave before the descriptors are closed, or it could
  // end up in the log as if it had been written later.
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved_out = dup(STDOUT_FILENO);
  const int saved_err = dup(STDERR_FILENO);
  // Closing both descriptors imitates a process that was started without standard streams; the
  // copies made above bring them back.
  close(STDOUT_FILENO);
  close(STDERR_FILENO);
  bool captured = false;
  {
    const qtlib::QtLogging logging = qtlib::setupQtLogging();
    // Only remembered here and asserted after the streams are restored, since a failure message
    // printed now would go into the log.
    captured = logging.streams && logging.streams->active();
    // The second line holds only spaces and must give no record, which is why two lines are
    // expected in the end.
    const std::string text = "from stdout\n   \n";
    // Written straight to the descriptor, while the next text goes through stdio: both ways must
    // be caught.
    [[maybe_unused]] auto written = write(STDOUT_FILENO, text.data(), text.size());
    // Without a newline this text is still incomplete when the block ends, and it must be logged
    // all the same.
    std::fprintf(stderr, "from stderr, no newline");
  }
  dup2(saved_out, STDOUT_FILENO);
  dup2(saved_err, STDERR_FILENO);
  close(saved_out);
  close(saved_err);

  ASSERT_TRUE(captured);
  const QStringList lines = lines_of(qtlib::qstring_to_path(folder) / "debug.log");
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" - WARNING - from stdout")));
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" - WARNING - from stderr, no newline")));
  QDir(folder).removeRecursively();
}

TEST(SetupQtLogging, StreamsThatExistAreLeftAlone) {
  const qtlib::QtLogging logging = qtlib::setupQtLogging();
  ASSERT_NE(logging.streams, nullptr);
  // The streams object exists in either case; active() tells whether it has taken over the
  // standard streams.
  EXPECT_FALSE(logging.streams->active());
  QDir(qtlib::appdata_folder()).removeRecursively();
}

} // namespace
