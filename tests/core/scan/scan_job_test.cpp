#include "core/scan/scan_job.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/se/file.h"
#include "core/se/scanner_se.h"
#include "core/selection/directories.h"
#include "support/temp_dir.h"
#include "support/test_mount.h"

namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::TmpfsMount;

ino_t inode_of(const tscommon::Path& path) {
  struct stat st {};
  ::stat(path.str().c_str(), &st);
  return st.st_ino;
}

// A contents scan of the Standard mode over `folders`, collected as the application collects.
struct ContentsScan {
  explicit ContentsScan(std::initializer_list<tscommon::Path> folders) {
    for (const tscommon::Path& folder : folders)
      directories.add_path(folder);
    scanner.scan_type = core::ScanType::Contents;
    inputs.fileclasses = {core::se::file_class()};
  }

  std::vector<core::GroupPtr> run() {
    core::FolderWalk walk(directories);
    return core::collect_and_scan(scanner, walk, inputs);
  }

  core::Directories directories;
  core::se::ScannerSE scanner;
  core::ScanInputs inputs;
};

// `count` pairs of equal files, a/N.bin and b/N.bin, whose sizes collide (their first bytes take
// `kinds` values), so that the scan reads and compares their digests.
void write_pairs(TempDir& dir, int count, int kinds, std::size_t filler) {
  for (int i = 0; i < count; ++i) {
    const std::string bytes =
        "pair " + std::to_string(i % kinds) + std::string(filler, 'x') + std::to_string(i);
    dir.create_file("a/" + std::to_string(i) + ".bin", bytes);
    dir.create_file("b/" + std::to_string(i) + ".bin", bytes);
  }
}

TEST(ScanJob, IgnoringHardLinksKeepsFilesOfOtherFileSystemsThatShareAnInodeNumber) {
  TempDir dir;
  TmpfsMount one(dir.create_folder("one"));
  FENNIKIN_REQUIRE_MOUNT(one);
  TmpfsMount two(dir.create_folder("two"));
  FENNIKIN_REQUIRE_MOUNT(two);
  const tscommon::Path first = dir.create_file("one/a.bin", "same bytes");
  // Fresh file systems number their inodes alike; find the file of the second that shares one.
  tscommon::Path second;
  for (int i = 0; i < 100 && second.empty(); ++i) {
    tscommon::Path candidate = dir.create_file("two/b" + std::to_string(i) + ".bin", "x");
    if (inode_of(candidate) == inode_of(first))
      second = candidate;
  }
  if (second.empty())
    GTEST_SKIP() << "these file systems never gave two files the same inode number";
  std::ofstream(second.str(), std::ios::binary | std::ios::trunc) << "same bytes";

  ContentsScan scan({dir / "one", dir / "two"});
  scan.inputs.ignore_hardlink_matches = true;
  const auto groups = scan.run();
  ASSERT_EQ(groups.size(), 1u) << "a file of the second file system was taken for a hard link";
  EXPECT_EQ(groups[0]->size(), 2u);
}

TEST(ScanJob, IgnoringHardLinksKeepsOneNameOfAFile) {
  TempDir dir;
  dir.create_file("a/x.bin", "bytes");
  ASSERT_EQ(::link((dir / "a/x.bin").str().c_str(), (dir / "a/y.bin").str().c_str()), 0);
  dir.create_file("a/z.bin", "bytes");
  ContentsScan scan({dir / "a"});
  for (bool ignore : {false, true}) {
    scan.inputs.ignore_hardlink_matches = ignore;
    const auto groups = scan.run();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->size(), ignore ? 2u : 3u) << "ignoring hard links: " << ignore;
  }
}

TEST(ScanJob, FolderScanOfTwoCopiesOfATree) {
  TempDir dir;
  for (std::string copy : {"one", "two"}) {
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) {
        const std::string folder = copy + "/a" + std::to_string(a) + "/b" + std::to_string(b);
        dir.create_file(folder + "/f.txt", "file " + std::to_string(a * 3 + b));
        dir.create_file(folder + "/c/g.txt", "deep " + std::to_string(a * 3 + b));
      }
    }
  }
  core::Directories d;
  d.add_path(dir.path());
  core::se::ScannerSE scanner;
  scanner.scan_type = core::ScanType::Folders;
  core::ScanInputs inputs;
  inputs.folderclass = core::se::folder_class();
  core::FolderWalk walk(d);
  const auto groups = core::collect_and_scan(scanner, walk, inputs);
  // The two copies make one group; their equal sub-trees lie inside them and are not reported.
  ASSERT_EQ(groups.size(), 1u);
  ASSERT_EQ(groups[0]->size(), 2u);
  EXPECT_EQ((*groups[0])[0]->path().name() == "one" ? (*groups[0])[1]->path().name()
                                                    : (*groups[0])[0]->path().name(),
            "two");
}

TEST(ScanJob, ContentsScanOfTwoThousandFiles) {
  TempDir dir;
  // Enough of them that digests are read on every core.
  write_pairs(dir, 1000, 100, 20000);
  EXPECT_EQ(ContentsScan({dir.path()}).run().size(), 1000u);
}

// The digest cache is read while the walk runs and purged after it: a rescan must find what the
// first scan stored, and still see a file rewritten in between.
TEST(ScanJob, ContentsRescanWithTheDigestCacheKeepsItsGroupsAndSeesARewrite) {
  TempDir dir;
  TempDir data;
  write_pairs(dir, 200, 20, 5000);
  ContentsScan scan({dir.path()});
  scan.scanner.digest_cache_path = data / "digests.db";
  EXPECT_EQ(scan.run().size(), 200u);
  ASSERT_TRUE((data / "digests.db").exists());
  EXPECT_EQ(scan.run().size(), 200u);

  const std::string rewritten = read_file(dir / "b/7.bin").replace(0, 4, "PAIR");
  dir.create_file("b/7.bin", rewritten);
  const auto groups = scan.run();
  EXPECT_EQ(groups.size(), 199u);
  for (const auto& group : groups) {
    for (const auto& file : *group)
      EXPECT_NE(file->path(), dir / "b/7.bin");
  }
}

} // namespace
