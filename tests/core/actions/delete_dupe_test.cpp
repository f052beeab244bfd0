/*
 * Checks the one call that disposes of a duplicate: by trash or direct deletion, with or without a
 * link left in its place. The fixture makes two equal files, records their size and time as a scan
 * would, and installs fake desktop services whose trash is a folder the tests can inspect. Most
 * tests then change something behind the recorded state and check both the kind of failure and
 * that the files were left as they should be. A listing of the duplicate's folder shows whether a
 * temporary link stayed behind.
 */
#include "core/actions/delete_dupe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "core/actions/action_errors.h"
#include "support/fake_desktop_services.h"
#include "support/temp_dir.h"
#include "support/test_mount.h"
#include "support/unprivileged.h"

namespace {

using core::DeleteOptions;
using core::File;
using core::LinkType;
using testing_support::FakeDesktopServices;
using testing_support::InstalledDesktopServices;
using testing_support::read_file;
using testing_support::TempDir;
using tscommon::Path;

// readlink adds no terminating NUL, so the string is built from the returned length. A path that
// is no link gives an empty string.
std::string link_target(const Path& path) {
  char buffer[4096];
  const ssize_t n = ::readlink(path.str().c_str(), buffer, sizeof(buffer));
  return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

// stat follows symbolic links, so a link and its target count as the same file here. The device is
// compared as well, because inode numbers are unique only within one file system.
bool same_inode(const Path& a, const Path& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.str().c_str(), &sa) == 0 && ::stat(b.str().c_str(), &sb) == 0 &&
         sa.st_ino == sb.st_ino && sa.st_dev == sb.st_dev;
}

// Names in the folder other than the given ones: a temporary link left behind shows here.
std::vector<std::string> names_in(const Path& folder) {
  std::vector<std::string> names;
  for (const Path& child : folder.listdir())
    names.emplace_back(child.name());
  std::sort(names.begin(), names.end());
  return names;
}

class DeleteDupeTest : public ::testing::Test {
protected:
  DeleteDupeTest() {
    ref_path = dir.create_file("ref/a.txt", "same bytes");
    dupe_path = dir.create_file("dupes/a.txt", "same bytes");
    ref = std::make_shared<File>(ref_path);
    dupe = std::make_shared<File>(dupe_path);
    // What the scan saw.
    ref->read_all_info({"size", "mtime"});
    dupe->read_all_info({"size", "mtime"});
  }

  TempDir dir;
  // Member order matters: the folder has to exist before the services that use it, and the
  // services before they are installed.
  std::shared_ptr<FakeDesktopServices> services =
      std::make_shared<FakeDesktopServices>(dir / "desktop");
  InstalledDesktopServices installed{services};
  Path ref_path;
  Path dupe_path;
  std::shared_ptr<File> ref;
  std::shared_ptr<File> dupe;
};

TEST_F(DeleteDupeTest, EachWayLeavesTheReferenceAndTheRightThingAtThePath) {
  struct Case {
    std::optional<LinkType> link;
    bool direct;
  };
  // No link stands for plain removal; each way is tried through the trash and directly.
  const Case cases[] = {{std::nullopt, false},       {std::nullopt, true},
                        {LinkType::Hard, false},     {LinkType::Hard, true},
                        {LinkType::Symbolic, false}, {LinkType::Symbolic, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "link " << (c.link ? static_cast<int>(*c.link) : -1) << " direct " << c.direct);
    // Each round gets a fresh duplicate while the reference stays. Removing the folder also
    // removes the previous round's hard link, which brings the reference's link count back from 2
    // to 1.
    dupe_path.parent().rmtree();
    dupe_path = dir.create_file("dupes/a.txt", "same bytes");
    // A new object is needed, since the old one still holds the size and time of the file just
    // removed.
    dupe = std::make_shared<File>(dupe_path);
    dupe->read_all_info({"size", "mtime"});
    services->trash_requests.clear();
    if (services->trash_folder().exists())
      services->trash_folder().rmtree();

    DeleteOptions options;
    options.link = c.link;
    options.direct = c.direct;
    core::delete_dupe(*dupe, *ref, options);

    EXPECT_EQ(read_file(ref_path), "same bytes");
    EXPECT_EQ(services->trash_requests.size(), c.direct ? 0U : 1U);
    if (!c.direct) {
      EXPECT_EQ(read_file(services->trash_folder() / Path("a.txt")), "same bytes");
    }
    if (!c.link) {
      EXPECT_FALSE(dupe_path.exists());
    } else if (*c.link == LinkType::Hard) {
      EXPECT_FALSE(dupe_path.islink());
      EXPECT_TRUE(same_inode(dupe_path, ref_path));
      // The two names are the reference's own and the one at the duplicate's path.
      EXPECT_EQ(ref_path.stat().st_nlink, 2U);
    } else {
      EXPECT_EQ(link_target(dupe_path), ref_path.str());
    }
    // After a plain removal the folder must be empty; with a link only the original name may be
    // there.
    EXPECT_EQ(names_in(dupe_path.parent()),
              c.link ? std::vector<std::string>{"a.txt"} : std::vector<std::string>{});
  }
}

TEST_F(DeleteDupeTest, RefusesWhatWouldLoseData) {
  struct Case {
    const char* what;
    std::optional<LinkType> link;
    bool direct;
    bool contents_scan;
    const char* dupe_bytes;
  };
  // Same size, other bytes: only a byte check tells them apart.
  const Case cases[] = {
      {"hard link", LinkType::Hard, false, false, "SAME BYTES"},
      {"symbolic link", LinkType::Symbolic, true, false, "SAME BYTES"},
      {"direct deletion after a contents scan", std::nullopt, true, true, "SAME BYTES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dupe_path.remove();
    dir.create_file("dupes/a.txt", c.dupe_bytes);
    dupe = std::make_shared<File>(dupe_path);
    // The state is read after the rewrite, so the refusal comes from the bytes and not from a
    // change since the scan.
    dupe->read_all_info({"size", "mtime"});
    DeleteOptions options;
    options.link = c.link;
    options.direct = c.direct;
    options.contents_scan = c.contents_scan;
    EXPECT_THROW(core::delete_dupe(*dupe, *ref, options), core::ContentsDifferError);
    EXPECT_EQ(read_file(dupe_path), c.dupe_bytes);
    EXPECT_EQ(names_in(dupe_path.parent()), std::vector<std::string>{"a.txt"});
  }
  // The reference the check needs is gone.
  ref_path.remove();
  // The duplicate is still the one from the last case; its deletion now fails for want of a
  // reference to compare with.
  DeleteOptions options;
  options.direct = true;
  options.contents_scan = true;
  EXPECT_THROW(core::delete_dupe(*dupe, *ref, options), core::ReferenceMissingError);
  EXPECT_TRUE(dupe_path.exists());
}

TEST_F(DeleteDupeTest, AFileChangedSinceTheScanIsLeftAlone) {
  // Rewritten with other bytes of the same length, then with another length.
  dir.create_file("dupes/a.txt", "SAME BYTES", 1000);
  // Both texts are 10 bytes long, so the size alone cannot show this change.
  EXPECT_THROW(core::delete_dupe(*dupe, *ref, {}), core::ChangedSinceScanError);
  dir.create_file("dupes/a.txt", "grown since the scan");
  EXPECT_THROW(core::delete_dupe(*dupe, *ref, {}), core::ChangedSinceScanError);
  // Both refusals must come before the trash is asked.
  EXPECT_TRUE(services->trash_requests.empty());
  EXPECT_EQ(read_file(dupe_path), "grown since the scan");
}

TEST_F(DeleteDupeTest, AFailedStepUndoesWhatWasDone) {
  // The trash refuses after the link was made: the link goes, the duplicate stays.
  services->fail_trash = true;
  DeleteOptions options;
  options.link = LinkType::Symbolic;
  EXPECT_THROW(core::delete_dupe(*dupe, *ref, options), std::system_error);
  EXPECT_EQ(read_file(dupe_path), "same bytes");
  // The path must hold the original file again, not a link that happens to read the same.
  EXPECT_FALSE(dupe_path.islink());
  EXPECT_EQ(names_in(dupe_path.parent()), std::vector<std::string>{"a.txt"});

  // A hard link that cannot be made (the reference is on another file system): nothing moved.
  services->fail_trash = false;
  dir.create_folder("other");
  // A hard link cannot cross file systems, and a tmpfs is one of its own. Where it cannot be
  // mounted, the first half of the test has already run.
  testing_support::TmpfsMount mount(dir / "other");
  if (!mount.mounted())
    GTEST_SKIP() << mount.skip_reason() << mount.error();
  const Path far_ref = dir.create_file("other/a.txt", "same bytes");
  File far(far_ref);
  options.link = LinkType::Hard;
  EXPECT_THROW(core::delete_dupe(*dupe, far, options), std::system_error);
  EXPECT_EQ(read_file(dupe_path), "same bytes");
  // The one request is the refused one from the first half. The failed hard link must not have
  // added another, so linking is tried before the trash is asked.
  EXPECT_TRUE(services->trash_requests.size() == 1U);
  EXPECT_EQ(names_in(dupe_path.parent()), std::vector<std::string>{"a.txt"});
}

TEST_F(DeleteDupeTest, TheReferenceByAnotherPathIsNeverItsOwnDuplicate) {
  dupe_path.remove();
  // Both paths now name one inode, so deleting "the duplicate" would not free anything and is
  // refused.
  ASSERT_EQ(::link(ref_path.str().c_str(), dupe_path.str().c_str()), 0);
  dupe = std::make_shared<File>(dupe_path);
  dupe->read_all_info({"size", "mtime"});
  DeleteOptions options;
  options.direct = true;
  EXPECT_THROW(core::delete_dupe(*dupe, *ref, options), core::SameFileError);
  // Already a hard link of its reference: nothing to do.
  options.link = LinkType::Hard;
  EXPECT_NO_THROW(core::delete_dupe(*dupe, *ref, options));
  EXPECT_TRUE(same_inode(dupe_path, ref_path));
}

TEST_F(DeleteDupeTest, AVanishedDuplicateCountsAsDone) {
  dupe_path.remove();
  EXPECT_NO_THROW(core::delete_dupe(*dupe, *ref, {}));
  // With no file there, nothing may be asked of the trash.
  EXPECT_TRUE(services->trash_requests.empty());
}

// A duplicate whose folder cannot be searched may still be there: that is a failure, not a
// file that is gone.
TEST_F(DeleteDupeTest, ADuplicateThatCannotBeQueriedIsAFailure) {
  // Without search permission on the folder, a query of the file fails with a permission error and
  // not with "no such file". Root ignores these bits, hence the unprivileged run.
  ASSERT_EQ(::chmod(dupe_path.parent().str().c_str(), 0), 0);
  const std::string outcome = testing_support::run_unprivileged(dir.path(), [&] {
    try {
      core::delete_dupe(*dupe, *ref, {});
      return std::string("done");
    } catch (const std::system_error& e) {
      // Only the error number is used, so the text does not depend on the category the exception
      // carries.
      return std::string("failed: ") + std::generic_category().message(e.code().value());
    }
  });
  ::chmod(dupe_path.parent().str().c_str(), 0755);
  EXPECT_EQ(outcome, "failed: Permission denied");
  EXPECT_TRUE(services->trash_requests.empty());
}

// The byte check reads in chunks; a difference in the last byte of any chunk, or just past one,
// must show, and equal files of those sizes must pass.
TEST_F(DeleteDupeTest, TheByteCheckSeesADifferenceAtAnyChunkBoundary) {
  // The sizes tried are 1, 262143, 262144, 262145 and 524295 bytes. At 262145 the differing byte
  // is alone in the second chunk.
  constexpr std::size_t CHUNK = 256 * 1024;
  for (const std::size_t size : {std::size_t{1}, CHUNK - 1, CHUNK, CHUNK + 1, 2 * CHUNK + 7}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const std::string bytes(size, 'x');
    std::string other = bytes;
    other.back() = 'y';
    dir.create_file("ref/big", bytes);
    // The differing file comes first, as it must survive the refusal; the equal one then really
    // becomes a hard link.
    for (const bool differs : {true, false}) {
      const Path path = dir.create_file("dupes/big", differs ? other : bytes);
      File big_ref(dir / "ref/big");
      File big_dupe(path);
      big_ref.read_all_info({"size", "mtime"});
      big_dupe.read_all_info({"size", "mtime"});
      DeleteOptions options;
      options.link = LinkType::Hard;
      options.direct = true;
      if (differs) {
        EXPECT_THROW(core::delete_dupe(big_dupe, big_ref, options), core::ContentsDifferError);
        EXPECT_EQ(read_file(path), other);
      } else {
        core::delete_dupe(big_dupe, big_ref, options);
        EXPECT_TRUE(same_inode(path, dir / "ref/big"));
      }
      // After the equal round this name shares its inode with the reference. Left in place, the
      // next size written to either name would change both.
      path.remove();
    }
  }
}

TEST_F(DeleteDupeTest, ADuplicateFolderIsReplacedByALinkToItsReference) {
  dir.create_file("refdir/x/y.txt", "tree");
  dir.create_file("dupedir/x/y.txt", "tree");
  File ref_folder(dir / "refdir");
  File dupe_folder(dir / "dupedir");
  ref_folder.read_all_info({"size", "mtime"});
  dupe_folder.read_all_info({"size", "mtime"});
  DeleteOptions options;
  options.link = LinkType::Symbolic;
  options.direct = true;
  core::delete_dupe(dupe_folder, ref_folder, options);
  // The whole folder is replaced by one link, and the reference's tree is untouched.
  EXPECT_EQ(link_target(dir / "dupedir"), (dir / "refdir").str());
  EXPECT_EQ(read_file(dir / "refdir/x/y.txt"), "tree");
}

} // namespace
