/*
 * Writes real files in a temporary folder through the atomic write and checks the contents, the
 * permission bits and what else is left in the folder. The umask belongs to the whole process, so
 * the tests that set it keep the previous value and put it back at their end.
 */
#include "tscommon/atomic_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "support/temp_dir.h"

namespace {

TEST(AtomicFile, ReplacesTheTargetAndLeavesNoTemporaryFile) {
  testing_support::TempDir dir;
  auto target = dir.create_file("list.xml", "old");
  tscommon::write_file_atomically(target, "new contents");
  EXPECT_EQ(testing_support::read_file(target), "new contents");
  // One entry means list.xml alone; a temporary file left beside it would make two.
  EXPECT_EQ(dir.path().listdir().size(), 1u);
}

TEST(AtomicFile, FailureLeavesTheTargetUntouched) {
  testing_support::TempDir dir;
  auto target = dir.create_file("list.xml", "old");
  auto missing = dir / "no/such/folder/list.xml";
  EXPECT_THROW(tscommon::write_file_atomically(missing, "x"), std::system_error);
  EXPECT_EQ(testing_support::read_file(target), "old");
}

TEST(AtomicFile, NewFilesTakeTheUmaskAndReplacedFilesKeepTheirRights) {
  testing_support::TempDir dir;
  const mode_t previous = ::umask(022);
  auto fresh = dir / "fresh.xml";
  tscommon::write_file_atomically(fresh, "x");
  // 0666 with the bits of umask 022 cleared gives 0644; a temporary file's usual private 0600
  // would fail here.
  EXPECT_EQ(fresh.stat().st_mode & 07777, 0644u);

  auto private_file = dir.create_file("private.xml", "old");
  // 0600 differs from the 0644 that the umask would give, so the check below shows that the old
  // file's rights were carried over.
  ASSERT_EQ(::chmod(private_file.str().c_str(), 0600), 0);
  tscommon::write_file_atomically(private_file, "new");
  EXPECT_EQ(private_file.stat().st_mode & 07777, 0600u);
  ::umask(previous);
}

TEST(AtomicFile, LeavesTheUmaskOfOtherThreadsAlone) {
  testing_support::TempDir dir;
  const mode_t previous = ::umask(022);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 300; ++i)
      tscommon::write_file_atomically(dir / "list.xml", "contents");
    done = true;
  });
  int created = 0;
  while (!done) {
    auto path = dir / ("other" + std::to_string(created++ % 50));
    // Each round removes its file again, so O_CREAT makes a new one whose mode shows the umask at
    // that moment.
    int fd = ::open(path.str().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    struct stat st;
    ::fstat(fd, &st);
    ::close(fd);
    ::unlink(path.str().c_str());
    ASSERT_EQ(st.st_mode & 07777, 0644u) << "the writer changed the process's umask";
  }
  writer.join();
  ::umask(previous);
}

} // namespace
