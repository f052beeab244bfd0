/*
 * Checks send_to_trash against real files: where an item lands, what its record says and what is
 * left when trashing fails. TrashTest points XDG_DATA_HOME into a temporary folder, so the home
 * trash is data/Trash there, with the items under files and a .trashinfo record of the same name
 * under info. VolumeTrashTest mounts a tmpfs inside that folder, which gives a second file system
 * and brings the choice between a volume's shared and own trash into play.
 */
#include "tscommon/trash.h"

#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_mount.h"
#include "tscommon/regex.h"

#include <climits>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

using testing_support::read_file;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::TmpfsMount;
using tscommon::Path;

// Resolves links in the temporary folder's path, as the recorded paths are compared in resolved
// form. Callers pass the parent folder, because realpath fails on the item once it is trashed. The
// result comes from malloc, hence free.
std::string real(const Path& path) {
  std::unique_ptr<char, decltype(&std::free)> text(::realpath(path.str().c_str(), nullptr),
                                                   &std::free);
  return text ? text.get() : "";
}

// The effective user's number, which names the per-user trash folders on a volume.
std::string uid() {
  return std::to_string(::geteuid());
}

// The record's lines, checked for their form; answers the Path value.
std::string recorded_path(const Path& record) {
  std::string text = read_file(record);
  const std::string head = "[Trash Info]\nPath=";
  EXPECT_EQ(text.substr(0, head.size()), head) << text;
  size_t end = text.find('\n', head.size());
  // If no newline follows the path, end is npos and end + 1 wraps to 0. The whole text then goes
  // to the anchored pattern, which rejects it.
  std::string rest = text.substr(end + 1);
  EXPECT_TRUE(tscommon::Regex("DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\n$",
                              tscommon::Regex::anchored)
                  .matches(rest))
      << text;
  return text.substr(head.size(), end - head.size());
}

void expect_trash_error_names(const Path& path) {
  try {
    tscommon::send_to_trash(path);
    ADD_FAILURE() << "trashing " << path << " succeeded";
  } catch (const std::system_error& e) {
    // The error code alone would not say which item failed, so the message has to contain the
    // path.
    EXPECT_NE(std::string(e.what()).find(path.str()), std::string::npos) << e.what();
  }
}

class TrashTest : public ::testing::Test {
protected:
  TempDir dir;
  // Uses dir in its initialiser, so it must stay declared after it; it is also destroyed before
  // it.
  ScopedEnv data_home{"XDG_DATA_HOME", (dir / "data").str()};
  Path home_trash = dir / "data/Trash";
};

TEST_F(TrashTest, MovesAFileToTheHomeTrashWithItsRecord) {
  Path file = dir.create_file("docs/a b%\xc3\xa9.txt", "bytes");
  tscommon::send_to_trash(file);
  EXPECT_FALSE(file.exists());
  EXPECT_EQ(read_file(home_trash / "files/a b%\xc3\xa9.txt"), "bytes");
  // The item keeps its name byte for byte, while the record percent-encodes it: the space becomes
  // %20, the percent sign %25 and the two bytes of the accented letter %C3%A9. Slashes stay as
  // they are.
  EXPECT_EQ(recorded_path(home_trash / "info/a b%\xc3\xa9.txt.trashinfo"),
            real(dir / "docs") + "/a%20b%25%C3%A9.txt");
  // Made for this user alone.
  EXPECT_EQ(home_trash.stat().st_mode & 0777, 0700u);
}

TEST_F(TrashTest, SameNamesNeverOverwriteEachOther) {
  Path first = dir.create_file("one/a.txt", "first");
  Path second = dir.create_file("two/a.txt", "second");
  // An item left in the trash without its record still holds its name.
  dir.create_file("data/Trash/files/b", "orphan");
  Path third = dir.create_file("three/b", "third");

  tscommon::send_to_trash(first);
  tscommon::send_to_trash(second);
  tscommon::send_to_trash(third);

  EXPECT_EQ(read_file(home_trash / "files/a.txt"), "first");
  // The number starts at 2 and goes before the extension, giving "a.2.txt"; a name without an
  // extension gets it at the end, as "b.2" below.
  EXPECT_EQ(read_file(home_trash / "files/a.2.txt"), "second");
  EXPECT_EQ(recorded_path(home_trash / "info/a.txt.trashinfo"), real(dir / "one") + "/a.txt");
  EXPECT_EQ(recorded_path(home_trash / "info/a.2.txt.trashinfo"), real(dir / "two") + "/a.txt");
  EXPECT_EQ(read_file(home_trash / "files/b"), "orphan");
  // The attempt on the taken name must not leave a record behind, since it would attach the third
  // file's path to the orphan.
  EXPECT_FALSE((home_trash / "info/b.trashinfo").exists());
  EXPECT_EQ(read_file(home_trash / "files/b.2"), "third");
}

TEST_F(TrashTest, TrashesFoldersWholeAndLinksThemselves) {
  dir.create_file("docs/tree/sub/deep.txt", "deep");
  Path target = dir.create_file("kept.txt", "kept");
  Path link = dir / "docs/link";
  ASSERT_EQ(::symlink(target.str().c_str(), link.str().c_str()), 0);

  tscommon::send_to_trash(dir / "docs/tree");
  tscommon::send_to_trash(link);

  EXPECT_FALSE((dir / "docs/tree").exists());
  EXPECT_EQ(read_file(home_trash / "files/tree/sub/deep.txt"), "deep");
  // The link itself is moved, not what it points to, so the target keeps its place and content.
  EXPECT_FALSE(link.islink());
  EXPECT_TRUE((home_trash / "files/link").islink());
  EXPECT_EQ(read_file(target), "kept");
}

TEST_F(TrashTest, LongNamesAreShortenedInTheTrashOnly) {
  // With a NAME_MAX of 255 this makes 251 + 4 = 255 bytes, a legal file name. Its record would
  // need ten more for ".trashinfo", 265 in all, so the name in the trash has to shrink while the
  // recorded path keeps it whole.
  std::string name(NAME_MAX - 4, 'x');
  name += ".txt";
  Path file = dir.create_file("docs/" + name, "long");
  tscommon::send_to_trash(file);
  EXPECT_FALSE(file.exists());
  std::vector<Path> records = (home_trash / "info").listdir();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(recorded_path(records[0]), real(dir / "docs") + "/" + name);
  std::string entry(records[0].name());
  // The item and its record share a name apart from this suffix, so cutting it off leads from one
  // to the other.
  entry.resize(entry.size() - std::string(".trashinfo").size());
  EXPECT_EQ(read_file(home_trash / "files" / entry), "long");
  EXPECT_TRUE(entry.ends_with(".txt")) << entry;
}

TEST_F(TrashTest, FailuresNameThePathAndLeaveTheFile) {
  expect_trash_error_names(dir / "docs/missing.txt");
  // Neither an empty path nor the root has a name that could be moved to the trash.
  EXPECT_THROW(tscommon::send_to_trash(Path("")), std::system_error);
  EXPECT_THROW(tscommon::send_to_trash(Path("/")), std::system_error);

  // A home trash that cannot be made: its parent is a file.
  Path file = dir.create_file("docs/a.txt", "bytes");
  dir.create_file("blocker", "not a folder");
  // Overrides the fixture's setting for the rest of the test. A path below a regular file cannot
  // be created even by root, which a folder without write permission would not guarantee.
  ScopedEnv blocked("XDG_DATA_HOME", (dir / "blocker/data").str());
  expect_trash_error_names(file);
  EXPECT_EQ(read_file(file), "bytes");
}

// An item on a second file system goes to that file system's own trash.
class VolumeTrashTest : public TrashTest {
protected:
  void SetUp() override {
    mount_ = std::make_unique<TmpfsMount>(dir.create_folder("volume"));
    FENNIKIN_REQUIRE_MOUNT(*mount_);
  }
  // Releases the mount before the base class's dir is destroyed, because the mount point lies
  // inside that folder.
  void TearDown() override { mount_.reset(); }

  Path volume = dir / "volume";

private:
  std::unique_ptr<TmpfsMount> mount_;
};

struct VolumeCase {
  const char* what;
  std::function<void(const Path& volume)> prepare;
  // The trash folder the file lands in, relative to the volume; absent when trashing must fail.
  std::optional<std::string> trash;
};

TEST_F(VolumeTrashTest, ChoosesTheVolumeTrashAsTheRulesSay) {
  // The cases follow one order of preference. The user's folder in the shared .Trash is taken if
  // .Trash is a real folder with the sticky bit and the user's folder in it is not someone else's.
  // Otherwise the user's own .Trash-uid is taken, and if that one is unfit, trashing fails.
  const std::string own = ".Trash-" + uid();
  const std::string shared = ".Trash/" + uid();
  auto folder = [](const Path& path, mode_t mode) {
    // The umask can cut the mode given at creation, so chmod sets the exact bits, the sticky one
    // included.
    path.mkdir();
    ::chmod(path.str().c_str(), mode);
  };
  const VolumeCase cases[] = {
      {"no shared trash", [](const Path&) {}, own},
      {"sticky shared trash", [&](const Path& v) { folder(v / ".Trash", 01777); }, shared},
      {"shared trash without the sticky bit", [&](const Path& v) { folder(v / ".Trash", 0777); },
       own},
      {"shared trash as a link",
       [&](const Path& v) {
         // The folder behind the link has the right mode, so it can only be the link that rules it
         // out.
         folder(v / "elsewhere", 01777);
         ASSERT_EQ(::symlink("elsewhere", (v / ".Trash").str().c_str()), 0);
       },
       own},
      {"user folder in the shared trash made by another user",
       [&](const Path& v) {
         folder(v / ".Trash", 01777);
         folder(v / shared, 0700);
         // Giving a folder away needs privileges. Its mode is already 0700, which leaves the owner
         // as the only difference.
         ASSERT_EQ(::chown((v / shared).str().c_str(), 65534, 65534), 0);
       },
       own},
      {"own trash planted as a link",
       [&](const Path& v) {
         folder(v / "planted", 0700);
         ASSERT_EQ(::symlink("planted", (v / own).str().c_str()), 0);
       },
       std::nullopt},
      {"own trash made by another user",
       [&](const Path& v) {
         folder(v / own, 0700);
         ASSERT_EQ(::chown((v / own).str().c_str(), 65534, 65534), 0);
       },
       std::nullopt},
      {"own trash that everyone can write to", [&](const Path& v) { folder(v / own, 0777); },
       std::nullopt},
      {"own trash is a file",
       [&](const Path&) { dir.create_file("volume/" + own, "not a folder"); }, std::nullopt},
  };
  // The cases share one volume, so each begins by emptying it. A link to a folder is removed as a
  // link, so that rmtree is used on real folders only.
  for (const VolumeCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Path& child : volume.listdir())
      child.isdir() && !child.islink() ? child.rmtree() : child.remove();
    c.prepare(volume);
    Path file = dir.create_file("volume/sub/a.txt", "bytes");
    if (!c.trash) {
      expect_trash_error_names(file);
      // A refused item must stay where it was with its content whole, rather than be deleted or
      // moved elsewhere.
      EXPECT_EQ(read_file(file), "bytes");
      continue;
    }
    tscommon::send_to_trash(file);
    EXPECT_FALSE(file.exists());
    Path trash = volume / *c.trash;
    EXPECT_EQ(read_file(trash / "files/a.txt"), "bytes");
    // Relative to the top of the volume.
    EXPECT_EQ(recorded_path(trash / "info/a.txt.trashinfo"), "sub/a.txt");
    // lstat looks at the folder itself, and the wide mask includes the sticky bit, so nothing of
    // the shared folder's 01777 may carry over.
    EXPECT_EQ(trash.lstat().st_mode & 07777, 0700u);
    // The item must stay on its own file system, so not even an empty home trash may appear.
    EXPECT_FALSE(home_trash.exists());
  }
}

TEST_F(VolumeTrashTest, SameNamesOnAVolumeNeverOverwrite) {
  Path first = dir.create_file("volume/one/a.txt", "first");
  Path second = dir.create_file("volume/two/a.txt", "second");
  dir.create_file("volume/three/x/c", "folder content");
  tscommon::send_to_trash(first);
  tscommon::send_to_trash(second);
  tscommon::send_to_trash(dir / "volume/three");
  // The fresh volume has no shared trash, so the user's own folder is used for all three items.
  Path trash = volume / (".Trash-" + uid());
  EXPECT_EQ(read_file(trash / "files/a.txt"), "first");
  EXPECT_EQ(read_file(trash / "files/a.2.txt"), "second");
  EXPECT_EQ(recorded_path(trash / "info/a.2.txt.trashinfo"), "two/a.txt");
  EXPECT_EQ(read_file(trash / "files/three/x/c"), "folder content");
}

} // namespace
