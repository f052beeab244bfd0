/*
 * Checks the naming rules for conflicts and the moves and copies built on them. The first tests
 * are tables of plain strings; the fixture tests then run smart_move and smart_copy on real files
 * and compare the returned path, the contents at both ends and the mode bits. Two tests mount a
 * tmpfs inside the temporary folder to get a second file system, where a plain rename cannot work.
 */
#include "tscommon/conflict.h"

#include "support/temp_dir.h"
#include "support/test_mount.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::TmpfsMount;
using tscommon::Path;

// One name, whether it counts as conflicted, and what is left after one prefix is taken off; a
// name without a valid prefix comes back whole.
struct PrefixCase {
  const char* name;
  bool conflicted;
  const char* unconflicted;
};

// A prefix is an opening bracket, three or more digits, a closing bracket and one space, at the
// very start. So "[00] b.mp3" has too few digits and "[000]b.mp3" lacks the space, while "[000]
// [001] b.mp3" loses its first prefix and keeps the second.
TEST(ConflictTest, RecognisesAndRemovesOnePrefix) {
  const PrefixCase cases[] = {
      {"[000] b.mp3", true, "b.mp3"},
      {"[1234] b.mp3", true, "b.mp3"},
      {"[000] [001] b.mp3", true, "[001] b.mp3"},
      {"[000] ", true, ""},
      {"[00] b.mp3", false, "[00] b.mp3"},
      {"[000]b.mp3", false, "[000]b.mp3"},
      {"[0a0] b.mp3", false, "[0a0] b.mp3"},
      {"x[000] b.mp3", false, "x[000] b.mp3"},
      {"[000]\tb.mp3", false, "[000]\tb.mp3"},
      {"b.mp3", false, "b.mp3"},
      {"", false, ""},
  };
  for (const PrefixCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tscommon::is_conflicted(c.name), c.conflicted);
    EXPECT_EQ(tscommon::get_unconflicted_name(c.name), c.unconflicted);
  }
}

// The names already taken in a folder, the name wanted, and the name that must be chosen.
struct NameCase {
  std::vector<std::string> present;
  const char* name;
  const char* expected;
};

TEST(ConflictTest, ChoosesTheFirstFreeName) {
  // Takes "x" and "[000] x" to "[999] x", so the first free number is 1000. The format's three
  // digits are a minimum width, not a limit.
  std::vector<std::string> thousand_taken{"x"};
  for (int i = 0; i < 1000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "[%03d] x", i);
    thousand_taken.emplace_back(name);
  }
  const NameCase cases[] = {
      {{}, "b.mp3", "b.mp3"},
      {{"b.mp3"}, "b.mp3", "[000] b.mp3"},
      {{"b.mp3", "[000] b.mp3"}, "b.mp3", "[001] b.mp3"},
      {{"b.mp3", "[001] b.mp3"}, "b.mp3", "[000] b.mp3"},
      // A conflicted name goes back to its plain form where that is free.
      {{"[000] b.mp3"}, "[000] b.mp3", "b.mp3"},
      {{"b.mp3", "[000] b.mp3"}, "[000] b.mp3", "[001] b.mp3"},
      // Letter case counts.
      {{"B.MP3"}, "b.mp3", "b.mp3"},
      // The counter grows past three digits.
      {thousand_taken, "x", "[1000] x"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An existing prefix is dropped before the search starts. With "b.mp3" and "[000] b.mp3"
    // taken, asking for "[000] b.mp3" gives "[001] b.mp3", not a second prefix in front of the
    // first.
    EXPECT_EQ(tscommon::get_conflicted_name(c.present, c.name), c.expected);
  }
}

class SmartMoveCopyTest : public ::testing::Test {
protected:
  TempDir dir;
};

TEST_F(SmartMoveCopyTest, MovesIntoAFolderWithoutOverwriting) {
  Path dest = dir.create_folder("dest");
  dir.create_file("dest/b.mp3", "already there");
  Path first = dir.create_file("one/b.mp3", "first");
  Path second = dir.create_file("two/b.mp3", "second");

  // The destination is an existing folder, so the file keeps its own name inside it; "b.mp3" is
  // taken there and becomes "[000] b.mp3".
  EXPECT_EQ(tscommon::smart_move(first, dest), dir / "dest/[000] b.mp3");
  // Here the destination names the file itself. The move above has used up number 000, so the
  // order of these two calls decides which file gets which number.
  EXPECT_EQ(tscommon::smart_move(second, dest / "b.mp3"), dir / "dest/[001] b.mp3");

  EXPECT_FALSE(first.exists());
  EXPECT_FALSE(second.exists());
  EXPECT_EQ(read_file(dir / "dest/b.mp3"), "already there");
  EXPECT_EQ(read_file(dir / "dest/[000] b.mp3"), "first");
  EXPECT_EQ(read_file(dir / "dest/[001] b.mp3"), "second");
}

TEST_F(SmartMoveCopyTest, AFolderTakesAConflictedNameInsteadOfGoingInside) {
  dir.create_file("src/d/inner.txt", "inner");
  dir.create_file("dest/d/kept.txt", "kept");
  // A file sent to an existing folder goes inside it, but a folder sent to one does not: the
  // result is a sibling, "[000] d", and not "dest/d/d", so the two trees are never merged.
  Path moved = tscommon::smart_move(dir / "src/d", dir / "dest/d");
  EXPECT_EQ(moved, dir / "dest/[000] d");
  EXPECT_EQ(read_file(dir / "dest/[000] d/inner.txt"), "inner");
  EXPECT_EQ(read_file(dir / "dest/d/kept.txt"), "kept");
  EXPECT_FALSE((dir / "src/d").exists());
}

TEST_F(SmartMoveCopyTest, ADanglingLinkHoldsItsName) {
  Path dest = dir.create_folder("dest");
  // The link's target does not exist, so an existence check that follows links would report
  // "a.txt" as free. The name must count as taken, or the copy would replace the link or write
  // through it.
  ASSERT_EQ(::symlink("nowhere", (dest / "a.txt").str().c_str()), 0);
  Path source = dir.create_file("a.txt", "data");
  EXPECT_EQ(tscommon::smart_copy(source, dest), dest / "[000] a.txt");
  EXPECT_TRUE((dest / "a.txt").islink());
}

TEST_F(SmartMoveCopyTest, CopiesFilesWithBitsAndFoldersWhole) {
  Path file = dir.create_file("src/run.sh", "#!/bin/sh\n");
  ::chmod(file.str().c_str(), 0751);
  dir.create_file("src/tree/a/b.txt", "deep");
  Path dest = dir.create_folder("dest");
  dir.create_file("dest/run.sh", "other");

  Path copy = tscommon::smart_copy(file, dest);
  EXPECT_EQ(copy, dest / "[000] run.sh");
  EXPECT_EQ(read_file(copy), "#!/bin/sh\n");
  // 0751 is a mode that creating a file under a common umask does not give, so it can only match
  // if the copy sets the bits itself.
  EXPECT_EQ(copy.stat().st_mode & 07777, 0751u);
  EXPECT_EQ(read_file(file), "#!/bin/sh\n");

  // Nothing is called "tree" in the destination yet, so the path is used as given, without a
  // prefix.
  Path tree = tscommon::smart_copy(dir / "src/tree", dest / "tree");
  EXPECT_EQ(tree, dest / "tree");
  EXPECT_EQ(read_file(dest / "tree/a/b.txt"), "deep");
  EXPECT_EQ(read_file(dir / "src/tree/a/b.txt"), "deep");
}

TEST_F(SmartMoveCopyTest, AFailedMoveKeepsTheSourceAndNamesThePath) {
  Path source = dir.create_file("a.txt", "data");
  try {
    tscommon::smart_move(source, dir / "missing/sub/a.txt");
    FAIL() << "moving into a missing folder succeeded";
  } catch (const std::system_error& e) {
    // The message must hold the source path, so that a user who sees it can tell which file stayed
    // behind.
    EXPECT_NE(std::string(e.what()).find(source.str()), std::string::npos) << e.what();
  }
  EXPECT_EQ(read_file(source), "data");
}

// A rename between file systems fails, so the move has to copy and then delete the source. That is
// why the mode bits and the tree's contents are checked again here, besides the names.
TEST_F(SmartMoveCopyTest, MovesAcrossFileSystems) {
  Path other = dir.create_folder("other");
  TmpfsMount mount(other);
  FENNIKIN_REQUIRE_MOUNT(mount);
  Path file = dir.create_file("src/b.mp3", "music");
  ::chmod(file.str().c_str(), 0640);
  dir.create_file("src/tree/a/c.txt", "deep");
  // Written after the mount, so it lies on the tmpfs; a file written before would be hidden
  // beneath the mount and would not hold the name.
  dir.create_file("other/b.mp3", "already there");

  Path moved = tscommon::smart_move(file, other);
  EXPECT_EQ(moved, other / "[000] b.mp3");
  EXPECT_EQ(read_file(moved), "music");
  EXPECT_EQ(moved.stat().st_mode & 07777, 0640u);
  EXPECT_EQ(read_file(other / "b.mp3"), "already there");
  EXPECT_FALSE(file.exists());

  Path tree = tscommon::smart_move(dir / "src/tree", other / "tree");
  EXPECT_EQ(read_file(tree / "a/c.txt"), "deep");
  EXPECT_FALSE((dir / "src/tree").exists());
}

TEST_F(SmartMoveCopyTest, ACrossFileSystemMoveThatCannotFinishKeepsTheSource) {
  Path other = dir.create_folder("other");
  TmpfsMount mount(other);
  FENNIKIN_REQUIRE_MOUNT(mount);
  // Larger than the 16 MiB file system, so the copy runs out of room.
  Path big = dir.create_file("big.bin", std::string(20 << 20, 'x'));
  EXPECT_THROW(tscommon::smart_move(big, other), std::system_error);
  // 20 << 20 is 20971520 bytes, 20 MiB. The source must keep its full size, and the check below
  // shows that the part already copied is removed again.
  EXPECT_EQ(big.stat().st_size, 20 << 20);
  EXPECT_FALSE((other / "big.bin").exists());
}

} // namespace
