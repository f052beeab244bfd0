/*
 * Checks delete_if_empty and log_io_error, which both answer with an optional. For
 * delete_if_empty, true means deleted, false means kept because something else is inside, and
 * absent means that the path is no folder or the system refused. log_io_error runs a callable on a
 * path, turns an operating system error into a logged warning and an absent answer, and lets other
 * exceptions through.
 */
#include "tscommon/file_utils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "tscommon/io_guard.h"
#include "tscommon/log.h"

namespace {

using ::testing::HasSubstr;
using testing_support::TempDir;
using tscommon::delete_if_empty;
using tscommon::Path;

TEST(DeleteIfEmpty, RemovesAnEmptyFolderOrOneHoldingOnlyListedFiles) {
  TempDir dir;
  auto empty = dir.create_folder("empty");
  // Compared with true rather than tested as a condition: an optional that holds false also counts
  // as true in a condition.
  EXPECT_EQ(delete_if_empty(empty), true);
  EXPECT_FALSE(empty.exists());

  auto mac = dir.create_folder("mac");
  dir.create_file("mac/.DS_Store", "junk");
  EXPECT_EQ(delete_if_empty(mac, {".DS_Store"}), true);
  EXPECT_FALSE(mac.exists());
  // Both folders are gone and nothing was moved elsewhere in the temporary folder.
  EXPECT_TRUE(dir.path().listdir().empty());
}

TEST(DeleteIfEmpty, KeepsAFolderHoldingAnythingElse) {
  // The listed name passed below is ".DS_Store". It excuses a file of that name but not a
  // sub-folder, not even an empty one.
  struct Case {
    const char* what;
    std::vector<const char*> files;
    std::vector<const char*> folders;
  } cases[] = {
      {"an empty sub-folder", {}, {"sub"}},
      {"a sub-folder with a listed name", {}, {".DS_Store"}},
      {"an unlisted file beside a listed one", {".DS_Store", "photo.jpg"}, {}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // Creating "target/" plus a name makes the target folder too, so it exists in each case.
    for (const char* f : c.files)
      dir.create_file(std::string("target/") + f, "data");
    for (const char* f : c.folders)
      dir.create_folder(std::string("target/") + f);
    auto target = dir / "target";
    EXPECT_EQ(delete_if_empty(target, {".DS_Store"}), false) << c.what;
    // In the last case two files must remain. If listed files were deleted before the whole folder
    // had been looked at, ".DS_Store" would be gone and the count would be one.
    EXPECT_EQ(target.listdir().size(), c.files.size() + c.folders.size())
        << c.what << ": nothing may be deleted";
  }

  TempDir dir;
  dir.create_file("target/.DS_Store");
  // Called without a list, so no file is excused and ".DS_Store" counts as content.
  EXPECT_EQ(delete_if_empty(dir / "target"), false) << "a name that is not listed stays";
}

TEST(DeleteIfEmpty, AnswersAbsentForWhatIsNotAFolder) {
  TempDir dir;
  auto file = dir.create_file("file.txt", "x");
  EXPECT_EQ(delete_if_empty(dir / "missing"), std::nullopt);
  EXPECT_EQ(delete_if_empty(file), std::nullopt);
  EXPECT_TRUE(file.exists());

  dir.create_file("real/.DS_Store");
  auto link = dir / "link";
  std::filesystem::create_directory_symlink((dir / "real").str(), link.str());
  // The folder behind the link holds a listed file alone and would be deleted if named directly;
  // reached through a link, it counts as no folder.
  EXPECT_EQ(delete_if_empty(link, {".DS_Store"}), std::nullopt);
  EXPECT_TRUE((dir / "real/.DS_Store").exists()) << "nothing is deleted through a link";
}

TEST(DeleteIfEmpty, OperatingSystemErrorIsLoggedAndAnswersAbsent) {
  TempDir dir;
  // Removing a folder needs write permission on its parent, so "locked" is the one that loses it,
  // not "target".
  dir.create_file("locked/target/.DS_Store");
  ::chmod((dir / "locked").str().c_str(), 0555); // the folder cannot leave its parent
  // Root ignores permission bits, so the deletion would succeed there; it must run without those
  // rights. The answer and the warnings come back as one text, which the checks below read.
  std::string answer = testing_support::run_unprivileged(dir.path(), [&] {
    testing_support::LogCapture log;
    auto deleted = delete_if_empty(dir / "locked/target", {".DS_Store"});
    std::string out = deleted ? "answered a value\n" : "answered absent\n";
    for (const auto& warning : log.warnings())
      out += warning + "\n";
    return out;
  });
  ::chmod((dir / "locked").str().c_str(), 0755);
  EXPECT_THAT(answer, ::testing::StartsWith("answered absent\n"));
  EXPECT_THAT(answer, HasSubstr("\"delete_if_empty\""));
  // The warning must name the operation and the path, so that the log shows what could not be
  // deleted.
  EXPECT_THAT(answer, HasSubstr("\"" + (dir / "locked/target").str() + "\""));
  EXPECT_TRUE((dir / "locked/target").exists());
}

TEST(LogIoError, LogsOperatingSystemErrorsAndAnswersAbsent) {
  testing_support::LogCapture log;
  const Path path("/some/where");
  // The callable's return type sets the type of the answer: int gives an optional that is absent
  // after the error.
  auto answer = tscommon::log_io_error("frobnicate", path, [](const Path&) -> int {
    throw std::system_error(std::make_error_code(std::errc::permission_denied), "open");
  });
  EXPECT_EQ(answer, std::nullopt);
  // A filesystem_error is a system_error too, but the log must name the type that was thrown, as
  // the check on the second warning shows.
  auto fs_answer = tscommon::log_io_error("scan", path, [](const Path& p) -> std::optional<bool> {
    throw std::filesystem::filesystem_error(
        "listing", p.str(), std::make_error_code(std::errc::no_such_file_or_directory));
  });
  EXPECT_EQ(fs_answer, std::nullopt);
  ASSERT_EQ(log.warnings().size(), 2u);
  EXPECT_EQ(log.warnings()[0], "Error \"system_error\" during operation \"frobnicate\" on "
                               "\"/some/where\": \"open: Permission denied\"");
  EXPECT_THAT(log.warnings()[1], HasSubstr("Error \"filesystem_error\" during operation \"scan\""));
  EXPECT_THAT(log.warnings()[1], HasSubstr("No such file or directory"));
}

TEST(LogIoError, PassesResultsThroughAndOtherErrorsOn) {
  const Path path("/x");
  EXPECT_EQ(tscommon::log_io_error("op", path, [](const Path& p) { return p.str(); }), "/x");
  // A callable that returns nothing still needs an answer: it is true after success and false
  // after an operating system error, as in the next check.
  EXPECT_TRUE(tscommon::log_io_error("op", path, [](const Path&) {}));
  EXPECT_FALSE(tscommon::log_io_error("op", path, [](const Path&) {
    throw std::system_error(std::make_error_code(std::errc::io_error));
  }));
  // A logic_error is a bug in the program and not a failed file operation, so it must reach the
  // caller.
  EXPECT_THROW(
      tscommon::log_io_error("op", path, [](const Path&) -> int { throw std::logic_error("bug"); }),
      std::logic_error);
}

} // namespace
