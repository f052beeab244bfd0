/*
 * Checks paths first as plain values and then against real files. A text is split into components,
 * and comparing, ordering, slicing, joining and containment follow these rather than the text; an
 * empty first component stands for the root. The file tests build on each other's fixtures: a
 * temporary folder, then a tree in it with a link leading outside, then a second folder on another
 * device. Failed operations are expected to throw system_error and leave the source and existing
 * targets as they were.
 */
#include "tscommon/path.h"

#include "support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>
#include <unordered_set>

namespace {

using testing_support::read_file;
using testing_support::TempDir;
using tscommon::Path;

// Copies the components, which are views, into strings that can be compared with the expected
// lists.
std::vector<std::string> parts(const Path& path) {
  std::vector<std::string> out;
  for (std::string_view c : path.components())
    out.emplace_back(c);
  return out;
}

// One text split at sep, with the components expected and the text form, which joins them with "/"
// whatever sep was.
struct ParseCase {
  const char* text;
  char sep;
  std::vector<std::string> components;
  const char* str;
};

TEST(PathTest, ParsesTexts) {
  // One trailing separator is dropped, but an empty component in the middle stays: "a//b" gives
  // "a", "", "b". "/" has one empty component, while the empty text has none.
  const ParseCase cases[] = {
      {"/foo/bar", '/', {"", "foo", "bar"}, "/foo/bar"},
      {"/foo/bar/", '/', {"", "foo", "bar"}, "/foo/bar"},
      {"/", '/', {""}, "/"},
      {"", '/', {}, ""},
      {"foo/", '/', {"foo"}, "foo"},
      {"a//b", '/', {"a", "", "b"}, "a//b"},
      // A backslash is an ordinary character on POSIX.
      {"a\\b", '/', {"a\\b"}, "a\\b"},
      // A drive alone keeps its backslash in the text form.
      {"C:\\", '\\', {"C:"}, "C:\\"},
      {"C:\\Users\\u", '\\', {"C:", "Users", "u"}, "C:/Users/u"},
      // Without the separator but with "/", the text is split at "/".
      {"a/b", '\\', {"a", "b"}, "a/b"},
      // With the separator, "/" stays inside a component.
      {"a\\b/c", '\\', {"a", "b/c"}, "a/b/c"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    Path path(c.text, c.sep);
    EXPECT_EQ(parts(path), c.components);
    EXPECT_EQ(path.str(), c.str);
    // Appended, the text form leaves what came before alone, even a NUL byte.
    const std::string before("p\0", 2);
    // Starts from a "p" and a NUL byte; the explicit length 2 above keeps the NUL, which a plain
    // literal would lose.
    std::string appended = before;
    path.append_to(appended);
    EXPECT_EQ(appended, before + c.str);
  }
}

TEST(PathTest, BuildsFromComponents) {
  EXPECT_EQ(Path(std::vector<std::string>{"", "foo", "bar"}).str(), "/foo/bar");
  // A component holding the separator makes the whole sequence parse as a text.
  EXPECT_EQ(parts(Path(std::vector<std::string>{"", "a/b", "c"})),
            (std::vector<std::string>{"", "a", "b", "c"}));
  // A trailing empty component is dropped, just as "a/" parses to "a".
  EXPECT_EQ(parts(Path(std::vector<std::string>{"a", ""})), std::vector<std::string>{"a"});
  EXPECT_TRUE(Path(std::vector<std::string>{}).empty());
}

TEST(PathTest, RejectsNulBytes) {
  // The length is given because a view made from the bare literal would end at the NUL.
  EXPECT_THROW(Path(std::string_view("a\0b", 3)), std::invalid_argument);
  EXPECT_THROW(Path(std::vector<std::string>{"a", std::string("b\0c", 3)}), std::invalid_argument);
}

TEST(PathTest, EqualityAndHashFollowComponents) {
  EXPECT_EQ(Path("/foo/bar/"), Path("/foo/bar"));
  // Compared with a text, the path still ignores the trailing separator.
  EXPECT_EQ(Path("/foo/bar"), "/foo/bar/");
  EXPECT_NE(Path(""), Path("/"));
  EXPECT_NE(Path("a/b"), Path("ab"));
  // "/a/b" and "/a/b/" fall together, while "/" and "" stay apart, which leaves three.
  std::unordered_set<Path> set{Path("/a/b"), Path("/a/b/"), Path("/"), Path("")};
  EXPECT_EQ(set.size(), 3u);
  EXPECT_TRUE(set.contains(Path("/a/b")));
}

TEST(PathTest, OrdersComponentByComponent) {
  // By text "/a-b" < "/a/b" ('-' < '/'); by components "a" < "a-b".
  EXPECT_LT(Path("/a/b"), Path("/a-b"));
  std::vector<Path> paths{Path("ab"), Path("/a/z"), Path("a/b"), Path("/"),         Path("/a"),
                          Path(""),   Path("/a b"), Path("a"),   Path("/\xc3\xa9"), Path("/z")};
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> sorted;
  for (const Path& p : paths)
    sorted.push_back(p.str());
  // Absolute paths come before relative ones, since their empty first component sorts before any
  // name; only the empty path is earlier. "/a/z" precedes "/a b" because "a" is less than "a b".
  // The byte 0xc3 sorts after "z", so bytes compare as unsigned.
  EXPECT_EQ(sorted, (std::vector<std::string>{"", "/", "/a", "/a/z", "/a b", "/z", "/\xc3\xa9", "a",
                                              "a/b", "ab"}));
}

TEST(PathTest, IndexesAndSlices) {
  Path p("/a/b/c");
  EXPECT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0], "");
  EXPECT_EQ(p[1], "a");
  // Negative indexes count from the end: with four components -1 is index 3 and -4 is index 0, so
  // -5 is out of range.
  EXPECT_EQ(p[-1], "c");
  EXPECT_EQ(p[-4], "");
  EXPECT_THROW(p[4], std::out_of_range);
  EXPECT_THROW(p[-5], std::out_of_range);

  // The end is exclusive, and negative bounds count from the end: slice(0, -1) leaves out only
  // "c".
  EXPECT_EQ(p.slice(2), Path("b/c"));
  EXPECT_EQ(p.slice(-2), Path("b/c"));
  EXPECT_EQ(p.slice(0, -1), Path("/a/b"));
  // Unlike indexing, slicing cuts bounds to the size instead of throwing, and a start past the end
  // gives an empty path.
  EXPECT_EQ(p.slice(-10, 10), p);
  EXPECT_TRUE(p.slice(3, 1).empty());

  // The leading components both share are dropped: "/a" shares the root and "a", "/x" only the
  // root, and the relative "x" nothing.
  EXPECT_EQ(p.slice_from(Path("/a")), Path("b/c"));
  EXPECT_EQ(p.slice_from(Path("/x")), Path("a/b/c"));
  EXPECT_EQ(p.slice_from(Path("x")), p);
  // Works from the other end: taking "b", "c" off the tail leaves the root and "a".
  EXPECT_EQ(p.slice_to(Path("b/c")), Path("/a"));
  EXPECT_EQ(p.slice_to(Path("x")), p);
}

TEST(PathTest, JoinsChildren) {
  // An absolute child loses its root, so indexing by a path is not slicing by it.
  EXPECT_EQ(Path("/a/b/c") / Path("/a"), Path("/a/b/c/a"));
  EXPECT_EQ(Path("/a") / "b/c", Path("/a/b/c"));
  // "/" consists of its root alone, so once that is lost nothing is added.
  EXPECT_EQ(Path("/a") / Path("/"), Path("/a"));
  EXPECT_EQ(Path("/") / "a", Path("/a"));
  EXPECT_EQ(Path() / "x", Path("x"));
}

TEST(PathTest, ContainmentAndRelatives) {
  Path a("/a");
  EXPECT_TRUE(a.contains(a));
  EXPECT_FALSE(a.is_parent_of(a));
  EXPECT_TRUE(a.contains(Path("/a/b")));
  EXPECT_TRUE(a.is_parent_of(Path("/a/b/c")));
  // Whole components are compared, so "/ab" is not inside "/a" although its text begins with it.
  EXPECT_FALSE(a.contains(Path("/ab")));
  EXPECT_FALSE(a.contains(Path("/")));
  EXPECT_FALSE(Path("/a/b").contains(a));
  EXPECT_TRUE(Path("/").contains(Path("/x")));
  // The root is a component like others: "/" starts with "", "x" does not. The empty path has no
  // components to disagree, so it contains "x".
  EXPECT_FALSE(Path("/").contains(Path("x")));
  EXPECT_TRUE(Path().contains(Path("x")));
  EXPECT_TRUE(Path("/a/b").has_component("b"));
  // The empty component found here is the root; "a/b" is not found, as no single component holds
  // both names.
  EXPECT_TRUE(Path("/a/b").has_component(""));
  EXPECT_FALSE(Path("/a/b").has_component("a/b"));

  EXPECT_EQ(Path("/a/b").parent(), a);
  EXPECT_EQ(a.parent(), Path("/"));
  EXPECT_EQ(Path("/a/b").name(), "b");
  EXPECT_EQ(Path().name(), "");
}

TEST(PathTest, DriveLetters) {
  Path windows("C:\\Users\\u", '\\');
  EXPECT_TRUE(windows.has_drive_letter());
  // The drive goes away as a whole component, so what remains is relative.
  EXPECT_EQ(windows.remove_drive_letter(), Path("Users/u"));
  // Only the first component can be a drive, and here that is the empty root.
  EXPECT_FALSE(Path("/C:/x").has_drive_letter());
  EXPECT_EQ(Path("/x").remove_drive_letter(), Path("/x"));
  EXPECT_FALSE(Path().has_drive_letter());
}

class PathFsTest : public ::testing::Test {
protected:
  TempDir dir;
};

TEST_F(PathFsTest, NonUtf8NamesRoundTrip) {
  // The bytes 0xe9 and 0xff do not form valid UTF-8 here. Names are plain bytes and must come back
  // from the folder listing unchanged.
  const std::string name = "caf\xe9-\xff.txt";
  Path file = dir.create_file(name, "bytes");
  std::vector<Path> children = dir.path().listdir();
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0], file);
  EXPECT_EQ(children[0].name(), name);
  EXPECT_EQ(children[0].str(), dir.path().str() + "/" + name);
  EXPECT_TRUE(children[0].isfile());
  EXPECT_EQ(children[0].stat().st_size, 5);
}

TEST_F(PathFsTest, TestsAnswerFalseRatherThanFail) {
  Path target = dir.create_folder("target");
  Path link = dir / "link";
  ASSERT_EQ(::symlink(target.str().c_str(), link.str().c_str()), 0);
  Path dangling = dir / "dangling";
  ASSERT_EQ(::symlink((dir / "nowhere").str().c_str(), dangling.str().c_str()), 0);

  // isdir and exists follow a link, islink looks at the link itself. That is why the dangling link
  // does not exist and yet is a link.
  EXPECT_TRUE(link.isdir());
  EXPECT_TRUE(link.islink());
  EXPECT_FALSE(target.islink());
  EXPECT_FALSE(dangling.exists());
  EXPECT_TRUE(dangling.islink());
  EXPECT_FALSE((dir / "nowhere").isfile());
  EXPECT_FALSE((dir / "nowhere").isdir());
  EXPECT_FALSE(Path().exists());
}

TEST_F(PathFsTest, FailuresCarryTheOsErrorAndPath) {
  Path missing = dir / "missing";
  try {
    missing.listdir();
    // FAIL returns from the test instead of throwing, so the handler below cannot swallow it.
    FAIL() << "listdir of a missing folder succeeded";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    // The message must name the path, so that a failure can be traced to its file.
    EXPECT_NE(std::string(e.what()).find(missing.str()), std::string::npos);
  }
  EXPECT_THROW(missing.stat(), std::system_error);
  EXPECT_THROW(missing.remove(), std::system_error);
  // mkdir refuses a folder that exists, whereas makedirs accepts it.
  EXPECT_THROW(dir.path().mkdir(), std::system_error);
}

TEST_F(PathFsTest, MakedirsCreatesParentsAndAcceptsExisting) {
  Path deep = dir / "a/b/c";
  deep.makedirs();
  EXPECT_TRUE(deep.isdir());
  EXPECT_NO_THROW(deep.makedirs());
  Path file = dir.create_file("f");
  // A plain file stands where a parent folder is needed, so the call must fail.
  EXPECT_THROW((file / "x").makedirs(), std::system_error);
}

TEST_F(PathFsTest, RenameAndMoveNeverReplace) {
  Path a = dir.create_file("a", "A");
  Path b = dir.create_file("b", "B");
  // Runs the same checks on both methods through member pointers. Each round must leave both files
  // untouched, or the second would start from a different state.
  for (auto op : {&Path::rename, &Path::move}) {
    try {
      (a.*op)(b);
      FAIL() << "replaced an existing file";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code(), std::errc::file_exists);
    }
    EXPECT_EQ(read_file(a), "A");
    EXPECT_EQ(read_file(b), "B");
  }
  a.rename(dir / "c");
  EXPECT_FALSE(a.exists());
  EXPECT_EQ(read_file(dir / "c"), "A");
  (dir / "c").move(dir / "d");
  EXPECT_EQ(read_file(dir / "d"), "A");
}

TEST_F(PathFsTest, CopyKeepsContentsAndPermissionBits) {
  Path src = dir.create_file("src", "contents");
  // A umask can only clear bits, so a file created with the usual 0666 could not end up with the
  // execute bit in 0641; a match means the mode was copied.
  ASSERT_EQ(::chmod(src.str().c_str(), 0641), 0);
  src.copy(dir / "dest");
  EXPECT_EQ(read_file(dir / "dest"), "contents");
  // The mask removes the file type bits that st_mode also carries.
  EXPECT_EQ((dir / "dest").stat().st_mode & 07777, 0641u);

  Path taken = dir.create_file("taken", "keep me");
  EXPECT_THROW(src.copy(taken), std::system_error);
  EXPECT_EQ(read_file(taken), "keep me");

  Path folder = dir.create_folder("folder");
  try {
    folder.copy(dir / "folder-copy");
    FAIL() << "copied a folder as a file";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::is_a_directory);
  }
  // The refused copy must not leave an empty target behind.
  EXPECT_FALSE((dir / "folder-copy").exists());
}

// A tree with a file, a sub-folder and a link to a folder outside it.
class PathTreeTest : public PathFsTest {
protected:
  void SetUp() override {
    outside_file = dir.create_file("outside/precious", "precious");
    // A time far in the past, so a copy stamped with the current time would be noticed.
    dir.create_file("tree/top", "top", /*mtime=*/1000000);
    dir.create_file("tree/sub/inner", "inner");
    // The link can be made only now, since creating the files above also made the folder "tree".
    ASSERT_EQ(::symlink((dir / "outside").str().c_str(), (dir / "tree/link").str().c_str()), 0);
  }
  Path outside_file;
};

TEST_F(PathTreeTest, CopytreeCopiesLinksAsLinks) {
  (dir / "tree").copytree(dir / "copy");
  EXPECT_EQ(read_file(dir / "copy/top"), "top");
  EXPECT_EQ((dir / "copy/top").stat().st_mtime, 1000000);
  EXPECT_EQ(read_file(dir / "copy/sub/inner"), "inner");
  EXPECT_TRUE((dir / "copy/link").islink());
  // The copied link keeps its target text, so it still points to the original folder outside.
  EXPECT_EQ(std::filesystem::read_symlink((dir / "copy/link").str()).string(),
            (dir / "outside").str());

  // An existing folder is refused as a target, and its contents stay.
  EXPECT_THROW((dir / "tree").copytree(dir / "outside"), std::system_error);
  EXPECT_EQ(read_file(outside_file), "precious");
}

TEST_F(PathTreeTest, CopytreeFailureRemovesThePartialCopy) {
  // copytree fails on a fifo. It lies in a sub-folder, so the copy has already begun when the
  // error comes, and what was made by then must be removed again.
  ASSERT_EQ(::mkfifo((dir / "tree/sub/fifo").str().c_str(), 0600), 0);
  EXPECT_THROW((dir / "tree").copytree(dir / "copy"), std::system_error);
  EXPECT_FALSE((dir / "copy").exists());
  EXPECT_EQ(read_file(dir / "tree/sub/inner"), "inner");
}

TEST_F(PathTreeTest, RmtreeNeverFollowsLinks) {
  try {
    (dir / "tree/link").rmtree();
    FAIL() << "rmtree went through a link";
  } catch (const std::system_error& e) {
    // Given a link as the starting point, rmtree reports that it is no folder, even though the
    // link leads to one.
    EXPECT_EQ(e.code(), std::errc::not_a_directory);
  }
  (dir / "tree").rmtree();
  EXPECT_FALSE((dir / "tree").exists());
  // The link inside the tree was removed as a link; the file behind it survives.
  EXPECT_EQ(read_file(outside_file), "precious");
  EXPECT_THROW((dir / "tree").rmtree(), std::system_error);
}

// Moves across devices need a second file system; /dev/shm is one on most Linux machines.
class PathCrossDeviceTest : public PathTreeTest {
protected:
  void SetUp() override {
    // The override replaces the base version, so the tree has to be built by an explicit call.
    PathTreeTest::SetUp();
    std::string templ = "/dev/shm/fennikin-test-XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs the string's own writable
    // buffer.
    if (!::mkdtemp(templ.data()))
      GTEST_SKIP() << "no /dev/shm";
    other = Path(templ);
    // On one device a plain rename would do, and the copying path would go untested.
    if (other.stat().st_dev == dir.path().stat().st_dev)
      GTEST_SKIP() << "/dev/shm is on the same device";
  }
  void TearDown() override {
    // TearDown runs even after a skip. other is empty if no folder was made, and it is assigned
    // before the device check, so a folder skipped there is removed too.
    if (!other.empty())
      std::filesystem::remove_all(other.str());
  }
  Path other;
};

TEST_F(PathCrossDeviceTest, MoveCopiesThenRemoves) {
  (dir / "tree/top").move(other / "top");
  EXPECT_FALSE((dir / "tree/top").exists());
  EXPECT_EQ(read_file(other / "top"), "top");
  // The old time shows that the copy made for the move carries the modification time along.
  EXPECT_EQ((other / "top").stat().st_mtime, 1000000);

  (dir / "tree").move(other / "tree");
  EXPECT_FALSE((dir / "tree").exists());
  EXPECT_EQ(read_file(other / "tree/sub/inner"), "inner");
  // The link arrives as a link, so neither copying nor removing touched the folder it points to.
  EXPECT_TRUE((other / "tree/link").islink());
  EXPECT_EQ(read_file(outside_file), "precious");
}

TEST_F(PathCrossDeviceTest, FailedMoveKeepsTheSource) {
  // The fifo makes the copy fail. Since the source may be removed only after a complete copy, the
  // whole tree must still be there and the partial target gone.
  ASSERT_EQ(::mkfifo((dir / "tree/fifo").str().c_str(), 0600), 0);
  EXPECT_THROW((dir / "tree").move(other / "tree"), std::system_error);
  EXPECT_FALSE((other / "tree").exists());
  EXPECT_EQ(read_file(dir / "tree/sub/inner"), "inner");
  EXPECT_EQ(read_file(dir / "tree/top"), "top");
}

} // namespace
