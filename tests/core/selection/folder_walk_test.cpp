#include "core/selection/folder_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/scan/scan_job.h"
#include "core/se/file.h"
#include "core/se/scanner_se.h"
#include "core/selection/directories.h"
#include "core/selection/exclude_list.h"
#include "support/temp_dir.h"
#include "support/test_mount.h"

namespace {

using core::Directories;
using core::DirectoryState;
using core::FolderWalk;
using testing_support::TempDir;
using tscommon::Path;

class FolderWalkTest : public ::testing::Test {
protected:
  std::string rel(const Path& path) const { return path.slice_from(dir.path()).str(); }

  std::vector<std::string> files(FolderWalk& walk) {
    std::vector<std::string> out;
    walk.get_files(
        [&](core::FilePtr file) {
          out.push_back(rel(file->path()));
          return true;
        },
        {core::file_class()});
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> files(Directories& d) {
    FolderWalk walk(d);
    return files(walk);
  }

  std::vector<std::string> folders(Directories& d) {
    std::vector<std::string> out;
    FolderWalk walk(d);
    walk.get_folders(
        [&](core::FilePtr folder) {
          out.push_back(rel(folder->path()));
          return true;
        },
        core::folder_class());
    std::sort(out.begin(), out.end());
    return out;
  }

  // The groups of a contents scan of the selection, as sorted relative paths.
  std::vector<std::vector<std::string>> contents_groups(Directories& d, core::ScanType type) {
    core::se::ScannerSE scanner;
    scanner.scan_type = type;
    core::ScanInputs inputs;
    inputs.fileclasses = {core::se::file_class()};
    inputs.folderclass = core::se::folder_class();
    FolderWalk walk(d);
    std::vector<std::vector<std::string>> out;
    for (const auto& group : core::collect_and_scan(scanner, walk, inputs)) {
      std::vector<std::string> members;
      for (const auto& file : *group)
        members.push_back(rel(file->path()));
      std::sort(members.begin(), members.end());
      out.push_back(members);
    }
    return out;
  }

  void make_tree(std::string_view root) {
    const std::string base(root);
    dir.create_file(base + "/x.bin", "same bytes");
    dir.create_file(base + "/sub/y.bin", "other bytes");
    dir.create_file(base + "/sub/deeper/z.bin", "third bytes");
  }

  void link(std::string_view target, std::string_view relative) {
    ASSERT_EQ(::symlink(std::string(target).c_str(), (dir / relative).str().c_str()), 0);
  }

  TempDir dir;
};

TEST_F(FolderWalkTest, ALinkGivenAsARootIsWalkedOnce) {
  make_tree("t/real");
  link("real", "t/link");
  Directories d;
  d.add_path(dir / "t/real");
  d.add_path(dir / "t/link");
  const std::vector<std::string> once = {"t/real/sub/deeper/z.bin", "t/real/sub/y.bin",
                                         "t/real/x.bin"};
  EXPECT_EQ(files(d), once);
  EXPECT_EQ(folders(d), (std::vector<std::string>{"t/real", "t/real/sub", "t/real/sub/deeper"}));
  EXPECT_TRUE(contents_groups(d, core::ScanType::Contents).empty())
      << "a file reached twice is not its own duplicate";
  EXPECT_TRUE(contents_groups(d, core::ScanType::Folders).empty());
}

TEST_F(FolderWalkTest, ARootReachedThroughALinkInsideAnotherIsWalkedOnce) {
  make_tree("t/a");
  dir.create_folder("u");
  link("../t/a/sub", "u/link");
  for (bool link_first : {false, true}) {
    Directories d;
    if (link_first)
      d.add_path(dir / "u/link");
    d.add_path(dir / "t/a");
    if (!link_first)
      d.add_path(dir / "u/link");
    const std::vector<std::string> found = files(d);
    EXPECT_EQ(found.size(), 3u) << "link first: " << link_first;
    EXPECT_EQ(std::count(found.begin(), found.end(), "t/a/x.bin"), 1);
    EXPECT_TRUE(contents_groups(d, core::ScanType::Contents).empty());
  }
}

TEST_F(FolderWalkTest, ABindMountIsWalkedOnce) {
  make_tree("t/real");
  dir.create_folder("t/bind");
  testing_support::BindMount bind(dir / "t/real", dir / "t/bind");
  FENNIKIN_REQUIRE_MOUNT(bind);
  Directories d;
  d.add_path(dir / "t/real");
  d.add_path(dir / "t/bind");
  EXPECT_EQ(files(d).size(), 3u);
  EXPECT_TRUE(contents_groups(d, core::ScanType::Contents).empty());
  EXPECT_TRUE(contents_groups(d, core::ScanType::Folders).empty());
}

TEST_F(FolderWalkTest, HardLinksStaySeparateFiles) {
  dir.create_file("a/x.bin", "bytes");
  ASSERT_EQ(::link((dir / "a/x.bin").str().c_str(), (dir / "a/y.bin").str().c_str()), 0);
  Directories d;
  d.add_path(dir / "a");
  EXPECT_EQ(files(d), (std::vector<std::string>{"a/x.bin", "a/y.bin"}));
}

TEST_F(FolderWalkTest, TheWalkKeepsItsSnapshotAndHandsDefaultStatesBack) {
  dir.create_file("r/keep/a.txt", "a");
  dir.create_file("r/cache/b.txt", "b");
  dir.create_file("r/.git/c.txt", "c");
  core::ExcludeList list;
  list.add("cache");
  list.mark("cache");
  Directories d(&list);
  d.add_path(dir / "r");
  FolderWalk walk(d);
  // Changes after the walk was made reach neither the walk nor, through it, the selection.
  list.unmark("cache");
  EXPECT_EQ(files(walk), (std::vector<std::string>{"r/keep/a.txt"}));
  EXPECT_TRUE(d.states().empty()) << "the walk wrote into the selection";
  d.store_found_states(walk.found_states());
  EXPECT_EQ(d.get_state(dir / "r/cache"), DirectoryState::Excluded);
  EXPECT_EQ(d.get_state(dir / "r/.git"), DirectoryState::Excluded);
}

TEST_F(FolderWalkTest, AWalkOnAWorkerThreadLeavesTheOwnerFreeToChangeTheSelection) {
  for (int folder = 0; folder < 50; ++folder)
    dir.create_file("r/f" + std::to_string(folder) + "/.hidden/x.txt", "x");
  core::ExcludeList list;
  list.add("f1.*");
  list.mark("f1.*");
  Directories d(&list);
  d.add_path(dir / "r");
  FolderWalk walk(d);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    files(walk);
    done = true;
  });
  // What the directories window does while a scan runs: repaint states and change the list.
  for (int round = 0; !done; ++round) {
    d.get_state(dir / ("r/f" + std::to_string(round % 50)));
    if (round % 2)
      list.unmark("f1.*");
    else
      list.mark("f1.*");
  }
  worker.join();
  EXPECT_FALSE(walk.found_states().empty());
}

} // namespace
