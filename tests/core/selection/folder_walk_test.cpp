/*
 * Builds small folder trees on disk and checks what a walk over a selection hands out, leaves out
 * and reports. A test fills the fixture's temporary folder, adds roots to a Directories, makes a
 * FolderWalk from it and compares paths relative to that folder. Order matters: exclusions marked
 * when the walk is made still hold for it after the list changes, and its report and found states
 * are read once get_files has returned. Some tests also run a contents or folders scan, where a
 * file reached by two ways would show up as a group.
 */
#include "core/selection/folder_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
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
#include "support/unprivileged.h"
#include "tscommon/fd.h"

namespace {

using core::Directories;
using core::DirectoryState;
using core::FolderWalk;
using testing_support::TempDir;
using tscommon::Path;

class FolderWalkTest : public ::testing::Test {
protected:
  // Cuts the temporary folder's own path off, so expected values can be written as "t/real/x.bin"
  // wherever the folder lies.
  std::string rel(const Path& path) const { return path.slice_from(dir.path()).str(); }

  // Takes a walk the caller made, so the caller can still read its report and found states
  // afterwards. The overload for a Directories drops its walk on return.
  std::vector<std::string> files(FolderWalk& walk) {
    std::vector<std::string> out;
    walk.get_files(
        [&](core::FilePtr file) {
          out.push_back(rel(file->path()));
          // True asks for the next file; false would end the walk at this one.
          return true;
        },
        {core::file_class()});
    // Folders are listed in whatever order the file system gives, so sorting is what makes the
    // result comparable with a fixed list.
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

  // Three files at three depths with three different contents, so a contents scan can group
  // something here only if one file is handed out under two paths.
  void make_tree(std::string_view root) {
    const std::string base(root);
    dir.create_file(base + "/x.bin", "same bytes");
    dir.create_file(base + "/sub/y.bin", "other bytes");
    dir.create_file(base + "/sub/deeper/z.bin", "third bytes");
  }

  void link(std::string_view target, std::string_view relative) {
    // The target is stored as given and resolved from the folder holding the link, so "real" in
    // t/link means t/real. A failed ASSERT here ends only this helper: the calling test goes on,
    // with the failure recorded.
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
  // The root itself is among the folders handed out, once, under the path that was added first.
  EXPECT_EQ(folders(d), (std::vector<std::string>{"t/real", "t/real/sub", "t/real/sub/deeper"}));
  EXPECT_TRUE(contents_groups(d, core::ScanType::Contents).empty())
      << "a file reached twice is not its own duplicate";
  EXPECT_TRUE(contents_groups(d, core::ScanType::Folders).empty());
}

TEST_F(FolderWalkTest, ARootReachedThroughALinkInsideAnotherIsWalkedOnce) {
  make_tree("t/a");
  dir.create_folder("u");
  link("../t/a/sub", "u/link");
  // Both orders are tried because the root added first may decide under which path the shared
  // files are met.
  for (bool link_first : {false, true}) {
    Directories d;
    if (link_first)
      d.add_path(dir / "u/link");
    d.add_path(dir / "t/a");
    if (!link_first)
      d.add_path(dir / "u/link");
    const std::vector<std::string> found = files(d);
    EXPECT_EQ(found.size(), 3u) << "link first: " << link_first;
    // The files below sub can be named through u/link or through t/a, so only their number is
    // checked. x.bin lies outside the linked folder and has just one possible path.
    EXPECT_EQ(std::count(found.begin(), found.end(), "t/a/x.bin"), 1);
    EXPECT_TRUE(contents_groups(d, core::ScanType::Contents).empty());
  }
}

TEST_F(FolderWalkTest, ABindMountIsWalkedOnce) {
  make_tree("t/real");
  dir.create_folder("t/bind");
  // A bind mount is no symbolic link, so resolving links leaves t/real and t/bind as two different
  // paths. As a local object, bind is destroyed before the fixture's dir, which holds the mount
  // point.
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
  // Both names share one device and inode, yet both are expected. Recognising a folder already
  // walked by its identity must therefore not be carried over to files.
  EXPECT_EQ(files(d), (std::vector<std::string>{"a/x.bin", "a/y.bin"}));
}

TEST_F(FolderWalkTest, TheWalkKeepsItsSnapshotAndHandsDefaultStatesBack) {
  dir.create_file("r/keep/a.txt", "a");
  dir.create_file("r/cache/b.txt", "b");
  dir.create_file("r/.git/c.txt", "c");
  core::ExcludeList list;
  list.add("cache");
  list.mark("cache");
  // The selection is given a pointer to the list, so the list is declared first and outlives it.
  Directories d(&list);
  d.add_path(dir / "r");
  FolderWalk walk(d);
  // Changes after the walk was made reach neither the walk nor, through it, the selection.
  list.unmark("cache");
  EXPECT_EQ(files(walk), (std::vector<std::string>{"r/keep/a.txt"}));
  // The walk has finished by now, but what it found stays with it until store_found_states is
  // called.
  EXPECT_TRUE(d.states().empty()) << "the walk wrote into the selection";
  d.store_found_states(walk.found_states());
  // The list no longer marks cache, so this Excluded comes from the state the walk found while the
  // expression was still marked.
  EXPECT_EQ(d.get_state(dir / "r/cache"), DirectoryState::Excluded);
  EXPECT_EQ(d.get_state(dir / "r/.git"), DirectoryState::Excluded);
}

// Folders are read ahead on other threads; the walk still hands files out in the order it meets
// them: each folder's files in listing order, then its sub-folders, depth first. More folders than
// are read ahead at once, and left-out folders whose listings are let go unread or read.
TEST_F(FolderWalkTest, FilesComeOutInListingOrderDepthFirstAndAStopLeavesNothingRunning) {
  for (int a = 0; a < 9; ++a)
    for (int b = 0; b < 9; ++b)
      for (const char* name : {"one", "two"})
        dir.create_file("r/" + std::to_string(a) + "/" + std::to_string(b) + "/" + name);
  dir.create_file("r/4/.hidden/h");
  dir.create_file("r/4/top");
  std::vector<std::string> expected;
  // A plain recursive listing to compare with: it adds a folder's files at once and keeps its
  // sub-folders until the listing ends, so r/4/top comes before anything in r/4/0. The lambda
  // receives itself as self because it cannot name itself in its own body.
  const auto walk_model = [&](const auto& self, const std::filesystem::path& folder) -> void {
    std::vector<std::filesystem::path> subfolders;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.is_directory())
        subfolders.push_back(entry.path());
      else
        expected.push_back(rel(Path(entry.path().string())));
    }
    for (const auto& subfolder : subfolders)
      if (!subfolder.filename().string().starts_with('.'))
        self(self, subfolder);
  };
  walk_model(walk_model, (dir / "r").str());
  // 81 folders with two files each, plus r/4/top, make 163. The file in .hidden is not counted, as
  // the model skips dot-folders.
  ASSERT_EQ(expected.size(), 9u * 9 * 2 + 1);

  // Zero means no stop: a file is pushed before the comparison, so the size is at least 1 and the
  // callback keeps returning true. With 5, the fifth call returns false and exactly the first five
  // files must have arrived.
  for (const std::size_t stop_after : {std::size_t(0), std::size_t(5)}) {
    Directories d;
    d.add_path(dir / "r");
    FolderWalk walk(d);
    std::vector<std::string> got;
    // Called directly and not through files(), because sorting would hide the order under test.
    walk.get_files(
        [&](core::FilePtr file) {
          got.push_back(rel(file->path()));
          return got.size() != stop_after;
        },
        {core::file_class()});
    if (stop_after == 0)
      EXPECT_EQ(got, expected);
    else
      EXPECT_EQ(got, std::vector<std::string>(expected.begin(), expected.begin() + 5));
  }
}

TEST_F(FolderWalkTest, AWalkOnAWorkerThreadLeavesTheOwnerFreeToChangeTheSelection) {
  for (int folder = 0; folder < 50; ++folder)
    dir.create_file("r/f" + std::to_string(folder) + "/.hidden/x.txt", "x");
  core::ExcludeList list;
  list.add("f1.*");
  // Matches f1 and f10 to f19, 11 of the 50 folders. The others still hold a .hidden folder, so
  // there are states to find whichever way the list is switched.
  list.mark("f1.*");
  Directories d(&list);
  d.add_path(dir / "r");
  FolderWalk walk(d);
  std::atomic<bool> done{false};
  // The worker touches the walk and the fixture's path, not the selection or the list. That split
  // is what lets the loop below change both without a lock.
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
  // Joining comes before found_states is read, so the worker's writes to the walk are complete and
  // visible here.
  worker.join();
  EXPECT_FALSE(walk.found_states().empty());
}

// A root is scanned whatever its name; below it, dot-folders are left out unless the hidden
// rule is off, and what was left out is reported by reason.
TEST_F(FolderWalkTest, DottedRootsAreScannedAndHiddenFoldersOnlyWhenAsked) {
  dir.create_file(".photos/a.jpg");
  dir.create_file(".photos/.thumbs/t.jpg");
  dir.create_file(".photos/.thumbs/.deeper/u.jpg");
  dir.create_file(".photos/sub/b.jpg");
  dir.create_file(".photos/node_modules/n.js");
  struct Case {
    bool exclude_hidden;
    std::vector<std::string> files;
    // A left-out folder counts once and is not entered: .thumbs gives hidden 1, and .deeper inside
    // it adds nothing. With the hidden rule off both are walked, while node_modules is still
    // excluded by the list.
    std::size_t hidden, excluded;
  } cases[] = {
      {true, {".photos/a.jpg", ".photos/sub/b.jpg"}, 1, 1},
      {false,
       {".photos/.thumbs/.deeper/u.jpg", ".photos/.thumbs/t.jpg", ".photos/a.jpg",
        ".photos/sub/b.jpg"},
       0,
       1},
  };
  for (const auto& c : cases) {
    core::ExcludeDict list;
    list.add("^node_modules$");
    list.mark("^node_modules$");
    Directories d(&list);
    d.walk_options().exclude_hidden = c.exclude_hidden;
    d.add_path(dir / ".photos");
    // The leading dot would exclude this folder below a root; as a root it is Normal.
    EXPECT_EQ(d.get_state(dir / ".photos"), DirectoryState::Normal);
    FolderWalk walk(d);
    EXPECT_EQ(files(walk), c.files) << c.exclude_hidden;
    using Reason = core::WalkReport::Reason;
    EXPECT_EQ(walk.report().left_out_count(Reason::hidden), c.hidden) << c.exclude_hidden;
    EXPECT_EQ(walk.report().left_out_count(Reason::excluded), c.excluded) << c.exclude_hidden;
    EXPECT_TRUE(walk.report().unreadable.empty());
  }
}

// Whether a file may be read follows the system's order: the owner's bits decide for the owner,
// even when others may read it.
TEST_F(FolderWalkTest, FilesTheWalkerMayNotReadAreReportedNotHandedOut) {
  const std::pair<const char*, mode_t> modes[] = {
      {"plain", 0644}, {"owner_only", 0400}, {"owner_denied", 0044}, {"none", 0000}};
  // The mode is set by chmod after creation because the umask does not apply to chmod.
  for (const auto& [name, mode] : modes) {
    dir.create_file(name);
    ::chmod((dir / name).str().c_str(), mode);
  }
  // Root may read files whatever their mode bits say, so the walk has to run without privileges
  // for the modes to count. Everything to be checked is put into the one string that
  // run_unprivileged gives back.
  const std::string got = testing_support::run_unprivileged(dir.path(), [&] {
    Directories d;
    d.add_path(dir.path());
    FolderWalk walk(d);
    std::string out;
    for (const std::string& file : files(walk))
      out += "found " + file + "\n";
    std::vector<std::string> unreadable;
    for (const auto& entry : walk.report().unreadable)
      unreadable.push_back(rel(entry.path) + (entry.error == EACCES ? " EACCES" : " other"));
    std::sort(unreadable.begin(), unreadable.end());
    for (const std::string& entry : unreadable)
      out += "unreadable " + entry + "\n";
    return out;
  });
  EXPECT_EQ(got, "found owner_only\nfound plain\nunreadable none EACCES\n"
                 "unreadable owner_denied EACCES\n");
}

// Paths longer than the system takes cannot be opened by name: the file and the folder beyond the
// limit are reported, not handed out, and the walk goes on.
TEST_F(FolderWalkTest, PathsBeyondTheSystemLimitAreReportedUnreadable) {
  const std::string component(200, 'd');
  // Made and removed through descriptors: the paths are too long for anything else.
  std::vector<tscommon::Fd> levels;
  levels.emplace_back(::open(dir.path().str().c_str(), O_RDONLY | O_DIRECTORY));
  std::size_t length = dir.path().str().size();
  // Stops while the deepest path is at most PATH_MAX - 51 long, which leaves room for "/short".
  // With PATH_MAX 4096 and a start of 20, twenty levels of 201 give 4040.
  for (; length + 1 + component.size() < PATH_MAX - 50; length += 1 + component.size()) {
    ASSERT_EQ(::mkdirat(levels.back().get(), component.c_str(), 0755), 0);
    levels.emplace_back(::openat(levels.back().get(), component.c_str(), O_RDONLY | O_DIRECTORY));
  }
  // The deepest folder's own path fits; a name of this length below it does not.
  const std::string long_name(PATH_MAX - length, 'f');
  // Both names make the full path PATH_MAX + 1 long, slash included: 4040 + 1 + 56 = 4097. The
  // loop's bounds keep them between 51 and 251 characters, so it is the path that is too long and
  // not the single name, whose usual limit is 255.
  const std::string long_folder(PATH_MAX - length, 'g');
  const int deepest = levels.back().get();
  tscommon::Fd(::openat(deepest, "short", O_WRONLY | O_CREAT, 0644));
  tscommon::Fd(::openat(deepest, long_name.c_str(), O_WRONLY | O_CREAT, 0644));
  ASSERT_EQ(::mkdirat(deepest, long_folder.c_str(), 0755), 0);
  dir.create_file("z/kept");
  Directories d;
  d.add_path(dir.path());
  FolderWalk walk(d);
  std::vector<std::string> got = files(walk);
  // The two are z/kept and "short" in the deepest folder, which shows that the long path is
  // followed right up to the limit.
  EXPECT_EQ(got.size(), 2u);
  EXPECT_EQ(std::count(got.begin(), got.end(), "z/kept"), 1);
  std::vector<std::pair<std::string, int>> unreadable;
  for (const auto& entry : walk.report().unreadable)
    unreadable.emplace_back(entry.path.name(), entry.error);
  // Compared unsorted: the file is expected before the folder, in line with a walk that deals with
  // a folder's files before its sub-folders.
  EXPECT_EQ(unreadable, (std::vector<std::pair<std::string, int>>{{long_name, ENAMETOOLONG},
                                                                  {long_folder, ENAMETOOLONG}}));

  ::unlinkat(deepest, "short", 0);
  ::unlinkat(deepest, long_name.c_str(), 0);
  ::unlinkat(deepest, long_folder.c_str(), AT_REMOVEDIR);
  // levels[i - 1] is the parent of level i, so this removes from the deepest folder upwards, each
  // one empty by its turn. Level 0 is the temporary folder itself and stays for dir to remove.
  for (std::size_t i = levels.size() - 1; i > 0; --i)
    ::unlinkat(levels[i - 1].get(), component.c_str(), AT_REMOVEDIR);
}

// An expression that backtracks without end is given up on each name: the name is kept, the
// expression reported once, and the file it could decide is still left out.
TEST_F(FolderWalkTest, NamesWhoseTestHitsTheLimitsAreKeptAndTheExpressionReported) {
  // After the 40 letters the "b" makes $ fail, and (a+)+ can split 40 letters into runs in 2^39
  // ways before giving up.
  const std::string trap = std::string(40, 'a') + "b";
  dir.create_file("f/" + trap);
  dir.create_file("f/x" + trap);
  dir.create_file("f/" + trap + "c");
  dir.create_file("f/aaaa");
  const auto stat = core::entry_stat(dir / ("f/" + trap));
  ASSERT_TRUE(stat);
  // Combined into one pattern or tested one by one, the expression that hit the limits is named.
  for (bool union_regex : {false, true}) {
    core::ExcludeList list(union_regex);
    for (const char* regex : {"(a+)+$", "^aaaa$", "^zzz"}) {
      list.add(regex);
      list.mark(regex);
    }
    Directories d(&list);
    d.add_path(dir.path());
    // The watched file is one whose name hits the limits, so finding it also shows that such a
    // file is treated like any other kept one.
    d.walk_options().watched = core::FileIdentity{stat->device, stat->inode};
    FolderWalk walk(d);
    // aaaa is missing because ^aaaa$ matches it.
    EXPECT_EQ(files(walk), (std::vector<std::string>{"f/" + trap, "f/" + trap + "c", "f/x" + trap}))
        << union_regex;
    // Three names run into the limits, but the expression is listed once, and its two neighbours
    // are not blamed even when all are joined into one pattern.
    EXPECT_EQ(walk.report().limit_hits, std::vector<std::string>{"(a+)+$"}) << union_regex;
    EXPECT_TRUE(walk.report().watched_found);
  }
}

} // namespace
