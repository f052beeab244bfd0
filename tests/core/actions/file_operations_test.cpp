/*
 * Checks where a copied or moved file lands and what happens around it. The first test only
 * computes target folders from paths and touches no disk. The others move and copy real files in a
 * temporary folder and check name clashes, whole folders and the removal of folders left empty.
 */
#include "core/actions/file_operations.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using core::DestType;
using testing_support::read_file;
using testing_support::TempDir;
using tscommon::Path;

TEST(CopyMoveTarget, EachDestinationType) {
  struct Case {
    DestType type;
    const char* file;
    const char* expected;
  };
  // The first root does not contain the files, so the matching root has to be searched for and not
  // just taken from the front.
  const std::vector<Path> roots{Path("/elsewhere"), Path("/home/u/Music")};
  // Relative drops the root from the file's folder: "/home/u/Music/a" without "/home/u/Music"
  // leaves "a". Absolute keeps the whole folder. The file name is not part of the result.
  const Case cases[] = {
      {DestType::Direct, "/home/u/Music/a/b.mp3", "/backup"},
      {DestType::Relative, "/home/u/Music/a/b.mp3", "/backup/a"},
      {DestType::Absolute, "/home/u/Music/a/b.mp3", "/backup/home/u/Music/a"},
      // In no root folder: nothing is dropped.
      {DestType::Relative, "/other/a/b.mp3", "/backup/other/a"},
      {DestType::Relative, "/home/u/Music/b.mp3", "/backup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(core::copy_move_target_folder(Path(c.file), Path("/backup"), c.type, roots),
              Path(c.expected));
  }
  // The separator is given explicitly, so Windows paths can be checked on any system. Absolute
  // drops the drive letter, as "C:" cannot be a folder under "D:\backup".
  const std::vector<Path> drive_roots{Path("C:\\Users\\u\\Music", '\\')};
  const Path file("C:\\Users\\u\\Music\\a\\b.mp3", '\\');
  const Path dest("D:\\backup", '\\');
  EXPECT_EQ(core::copy_move_target_folder(file, dest, DestType::Relative, drive_roots),
            Path("D:\\backup\\a", '\\'));
  EXPECT_EQ(core::copy_move_target_folder(file, dest, DestType::Absolute, drive_roots),
            Path("D:\\backup\\Users\\u\\Music\\a", '\\'));
}

TEST(CopyOrMove, NeverOverwritesAndCopiesFoldersWhole) {
  TempDir dir;
  const Path first = dir.create_file("x/b.mp3", "first");
  const Path second = dir.create_file("y/b.mp3", "second");
  const Path dest = dir / "dest";
  const std::vector<Path> roots{dir.path()};
  EXPECT_EQ(core::copy_or_move(first, false, dest, DestType::Direct, roots, false),
            dest / Path("b.mp3"));
  // The name is taken by the first file, so the second gets a numbered prefix.
  EXPECT_EQ(core::copy_or_move(second, false, dest, DestType::Direct, roots, false),
            dest / Path("[000] b.mp3"));
  EXPECT_EQ(read_file(dest / Path("b.mp3")), "first");
  EXPECT_EQ(read_file(dest / Path("[000] b.mp3")), "second");
  EXPECT_FALSE(first.exists());

  dir.create_file("tree/sub/c.txt", "c");
  // Here the flag is true and the tree stays where it was; with false, as above, the source goes
  // away.
  const Path copy = core::copy_or_move(dir / "tree", true, dest, DestType::Relative, roots, false);
  EXPECT_EQ(read_file(copy / Path("sub/c.txt")), "c");
  EXPECT_EQ(read_file(dir / "tree/sub/c.txt"), "c");
}

TEST(CleanEmptyDirs, ClimbsWhileFoldersHoldNothingButDsStore) {
  TempDir dir;
  dir.create_file("a/keep.txt");
  dir.create_file("a/b/.DS_Store");
  const Path moved = dir.create_file("a/b/c/file.txt", "x");
  // Once the file has left, "c" is empty and goes, then "b" with only its .DS_Store goes, and "a"
  // stops the climb because of keep.txt.
  core::copy_or_move(moved, false, dir / "dest", DestType::Direct, {}, /*clean_empty=*/true);
  EXPECT_FALSE((dir / "a/b").exists());
  EXPECT_TRUE((dir / "a/keep.txt").exists());
  EXPECT_EQ(read_file(dir / "dest/file.txt"), "x");
}

} // namespace
