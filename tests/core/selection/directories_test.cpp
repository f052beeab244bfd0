/*
 * Checks which files and folders a selection of root folders yields, given a state for each
 * folder, and that the selection survives being written to XML and read back. A folder without a
 * state of its own takes the one from above, and a default state is stored when it is first asked
 * for, so several tests count the stored states to see what a walk has asked. The walk tests build
 * a small tree in a temporary folder, collect what the visitor receives and compare paths relative
 * to that folder. The file tests check the exact bytes written, and that bad input is passed over
 * on loading while a failed write throws.
 */
#include "core/selection/directories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/selection/exclude_list.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "support/xml_escapes.h"
#include "tscommon/log.h"

namespace {

using core::Directories;
using core::DirectoryState;
using testing_support::TempDir;
using tscommon::Path;

namespace fs = std::filesystem;

// What a walk handed out, reduced to values that can be compared: the path below the temporary
// folder and whether the file counts as reference.
struct Collected {
  std::string relative;
  bool is_ref;
  bool operator==(const Collected&) const = default;
};

// GoogleTest prints values through this operator, so a failed comparison shows paths instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Collected& c) {
  return out << c.relative << (c.is_ref ? " (ref)" : "");
}

// GoogleTest builds a new fixture object for each test, so each one starts with an empty temporary
// folder of its own.
class DirectoriesWalk : public ::testing::Test {
protected:
  // The temporary folder itself becomes the empty string.
  std::string rel(const Path& path) const { return path.slice_from(dir.path()).str(); }

  // Returning true from the visitor keeps the walk going, so this gathers everything it hands out,
  // in order.
  std::vector<Collected> files(Directories& d,
                               const std::vector<core::FileClass>& classes = {core::file_class()}) {
    std::vector<Collected> out;
    d.get_files(
        [&](std::shared_ptr<core::File> file) {
          out.push_back({rel(file->path()), file->is_ref});
          return true;
        },
        classes);
    return out;
  }

  std::vector<Collected> folders(Directories& d) {
    std::vector<Collected> out;
    d.get_folders([&](std::shared_ptr<core::File> folder) {
      out.push_back({rel(folder->path()), folder->is_ref});
      return true;
    });
    return out;
  }

  // Every regular file under the root in the order a top-down walk lists them: a folder's files,
  // then its sub-folders, without following links.
  std::vector<std::string> listing_order() const {
    std::vector<std::string> out;
    // A std::function, because the lambda calls itself and needs a name with a declared type to do
    // so.
    std::function<void(const fs::path&)> walk = [&](const fs::path& folder) {
      // Sub-folders are set aside until the folder has been read to its end, which puts its files
      // first whatever order the disk lists them in.
      std::vector<fs::path> subfolders;
      for (const auto& entry : fs::directory_iterator(folder)) {
        // This test has to come first: is_regular_file() and is_directory() look through a link at
        // its target.
        if (entry.is_symlink())
          continue;
        if (entry.is_regular_file())
          out.push_back(rel(Path(entry.path().string())));
        else if (entry.is_directory())
          subfolders.push_back(entry.path());
      }
      for (const auto& sub : subfolders)
        walk(sub);
    };
    walk(fs::path(dir.path().str()));
    return out;
  }

  TempDir dir;
};

TEST(Directories, AddPathKeepsRootsApart) {
  TempDir dir;
  dir.create_folder("a/b/c");
  // Starts with the same letter as "a" without lying below it, so a comparison of plain text would
  // wrongly take it for a sub-folder.
  dir.create_folder("ab");
  Directories d;
  d.add_path(dir / "a");
  // A folder below an existing root is refused just like the root itself, since its files would
  // otherwise be selected twice.
  EXPECT_THROW(d.add_path(dir / "a/b"), core::AlreadyThereError);
  EXPECT_THROW(d.add_path(dir / "a"), core::AlreadyThereError);
  EXPECT_TRUE(d.contains(dir / "a/b/c"));
  EXPECT_FALSE(d.contains(dir / "ab"));
  EXPECT_THROW(d.add_path(dir / "missing"), core::InvalidPathError);

  Directories e;
  e.add_path(dir / "a/b");
  e.add_path(dir / "ab");
  e.add_path(dir / "a");
  // Adding "a" removed the root "a/b" that lies below it and put "a" at the end, behind "ab".
  EXPECT_EQ(e.roots(), (std::vector<Path>{dir / "ab", dir / "a"}));
  e.erase(0);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0], dir / "a");
  // One root is left, so index 1 is just past the end.
  EXPECT_THROW(e.erase(1), std::out_of_range);
}

TEST(Directories, StatesAreInheritedAndSetStatePrunesBelow) {
  Directories d;
  // States are kept by path alone; none of these folders has to exist on disk.
  d.set_state("/a", DirectoryState::Reference);
  EXPECT_EQ(d.get_state("/a/b/c"), DirectoryState::Reference);
  d.set_state("/a/b", DirectoryState::Excluded);
  EXPECT_EQ(d.get_state("/a/b/c"), DirectoryState::Excluded);
  // The exclusion of /a/b does not reach its sibling, which still inherits from /a.
  EXPECT_EQ(d.get_state("/a/x"), DirectoryState::Reference);
  d.set_state("/a", DirectoryState::Normal);
  // Setting /a dropped the state stored for /a/b, so the whole branch follows /a again.
  EXPECT_EQ(d.states(),
            (std::vector<std::pair<Path, DirectoryState>>{{"/a", DirectoryState::Normal}}));
  EXPECT_EQ(d.get_state("/a/b/c"), DirectoryState::Normal);
  // Setting the state a folder already inherits stores nothing.
  d.set_state("/a/y", DirectoryState::Normal);
  d.set_state("/other", DirectoryState::Normal);
  EXPECT_EQ(d.states().size(), 1u);
  // Nothing stored above: Normal.
  EXPECT_EQ(d.get_state("/elsewhere/z"), DirectoryState::Normal);
}

TEST(Directories, DefaultStatesAreStoredOnceAsked) {
  // ".git" is excluded with or without a list, "node_modules" only through the list's expression.
  struct Case {
    const char* folder;
    bool with_list;
    DirectoryState expected;
  } cases[] = {
      {"/r/.git", false, DirectoryState::Excluded},
      {"/r/.git", true, DirectoryState::Excluded},
      {"/r/node_modules", true, DirectoryState::Excluded},
      {"/r/node_modules", false, DirectoryState::Normal},
      {"/r/src", true, DirectoryState::Normal},
  };
  for (const auto& c : cases) {
    // The list is declared before the Directories that holds a pointer to it, so it is destroyed
    // after it.
    core::ExcludeDict list;
    list.add("^node_modules$");
    list.mark("^node_modules$");
    Directories d(c.with_list ? &list : nullptr);
    EXPECT_EQ(d.get_state(c.folder), c.expected) << c.folder << " " << c.with_list;
    // Only the excluded default is stored; a folder that turns out Normal leaves no entry behind.
    const bool stored = d.states().size() == 1;
    EXPECT_EQ(stored, c.expected == DirectoryState::Excluded) << c.folder;
    // Once stored, the state no longer follows the list.
    list.unmark("^node_modules$");
    EXPECT_EQ(d.get_state(c.folder), c.expected) << c.folder;
  }
  // With no expression enabled the list plays no part.
  core::ExcludeDict idle;
  // Added but not marked, so the expression is listed without being enabled.
  idle.add("^node_modules$");
  Directories d(&idle);
  EXPECT_EQ(d.get_state("/r/node_modules"), DirectoryState::Normal);
}

TEST(Directories, SubfoldersSortByLowerCaseNameAndFollowLinks) {
  TempDir dir;
  // The escapes are the UTF-8 bytes of two accented names, one starting with a plain "d", the
  // other with an accented capital.
  for (const char* name : {"b", "A", "c", "\xc3\x89t\xc3\xa9", "d\xc3\xa9j\xc3\xa0"})
    dir.create_folder(name);
  // A plain file, which must not turn up among the sub-folders.
  dir.create_file("a.txt");
  // A link to a folder counts as a sub-folder here, although the walks below do not follow links.
  fs::create_directory_symlink(dir.path().str() + "/b", dir.path().str() + "/Link");
  std::vector<std::string> names;
  for (const Path& sub : Directories::get_subfolders(dir.path()))
    names.emplace_back(sub.name());
  // "A" sorts before "b" and "Link" after the "d" name because case is ignored. The accented
  // initial comes last, behind the ASCII letters.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "c", "d\xc3\xa9j\xc3\xa0", "Link",
                                             "\xc3\x89t\xc3\xa9"}));
  // A folder that does not exist gives an empty list, not an exception.
  EXPECT_TRUE(Directories::get_subfolders(dir / "missing").empty());
}

TEST_F(DirectoriesWalk, HonoursStatesExclusionsAndLinks) {
  dir.create_file("f1.txt");
  // Two names that differ in case only, which takes a case-sensitive file system. The default
  // expressions exclude just the lower-case one.
  dir.create_file("Thumbs.db");
  dir.create_file("thumbs.db");
  dir.create_file(".hidden");
  dir.create_file("sub/f2.txt");
  dir.create_file("sub/deeper/f3");
  dir.create_file("ref/r1");
  dir.create_file("ref/inner/r2");
  dir.create_file("excl/e1");
  dir.create_file("excl/back/b1");
  dir.create_file(".git/objects/o1");
  // Neither link may appear in the results, nor may the files of "sub" be collected a second time
  // through "linkdir".
  fs::create_directory_symlink(dir.path().str() + "/sub", dir.path().str() + "/linkdir");
  fs::create_symlink(dir.path().str() + "/f1.txt", dir.path().str() + "/linkfile");

  // The expected files are a set, as their order depends on the disk. Even with no expression
  // enabled, .git/objects/o1 stays out, because the default state of .git does not need the list.
  struct Case {
    const char* name;
    std::vector<std::string> extra_expressions;
    bool defaults;
    std::set<std::string> expected;
  } cases[] = {
      {"defaults",
       {},
       true,
       {"f1.txt", "Thumbs.db", "sub/f2.txt", "sub/deeper/f3", "ref/r1", "ref/inner/r2",
        "excl/back/b1"}},
      {"^Thumbs too",
       {"^Thumbs"},
       true,
       {"f1.txt", "sub/f2.txt", "sub/deeper/f3", "ref/r1", "ref/inner/r2", "excl/back/b1"}},
      {"a path expression",
       {"^" + dir.path().str() + "/sub/deeper/.*"},
       true,
       {"f1.txt", "Thumbs.db", "sub/f2.txt", "ref/r1", "ref/inner/r2", "excl/back/b1"}},
      {"nothing enabled",
       {},
       false,
       {"f1.txt", "Thumbs.db", "thumbs.db", ".hidden", "sub/f2.txt", "sub/deeper/f3", "ref/r1",
        "ref/inner/r2", "excl/back/b1"}},
  };
  for (const auto& c : cases) {
    core::ExcludeDict list;
    if (c.defaults)
      list.restore_defaults();
    for (const auto& regex : c.extra_expressions) {
      list.add(regex);
      list.mark(regex);
    }
    Directories d(&list);
    d.add_path(dir.path());
    // The order of these calls matters for "excl": setting a state drops those stored below it, so
    // "excl/back" has to be set after its parent.
    d.set_state(dir / "ref", DirectoryState::Reference);
    d.set_state(dir / "excl", DirectoryState::Excluded);
    d.set_state(dir / "excl/back", DirectoryState::Normal);

    std::vector<Collected> got = files(d);
    std::vector<Collected> expected;
    // The directory order is unspecified, so the expected order is read from the disk and then cut
    // down to the files of this case. This checks the order of the walk along with its contents.
    for (const std::string& file : listing_order()) {
      if (c.expected.contains(file))
        expected.push_back({file, file.starts_with("ref/")});
    }
    EXPECT_EQ(got, expected) << c.name;
  }
}

TEST_F(DirectoriesWalk, KeepsTheSizeAndTimeTheWalkRead) {
  // The size and the time are set explicitly, so that the values below can only stem from the
  // walk.
  dir.create_file("a.bin", "12345", /*mtime=*/1000);
  Directories d;
  d.add_path(dir.path());
  std::vector<std::shared_ptr<core::File>> got;
  d.get_files([&](std::shared_ptr<core::File> file) {
    got.push_back(std::move(file));
    return true;
  });
  ASSERT_EQ(got.size(), 1u);
  // Gone from disk: only what the walk read can answer.
  (dir / "a.bin").remove();
  // Five bytes were written; asking the disk now would fail, as the file is gone.
  EXPECT_EQ(got[0]->size(), 5);
  EXPECT_EQ(got[0]->mtime(), 1000.0);
}

TEST_F(DirectoriesWalk, DoesNotDescendIntoExcludedBranchesWithoutStatesBelow) {
  dir.create_file("excl/.inner/x");
  dir.create_file("excl/plain/y");
  dir.create_file("kept/z");
  Directories d;
  d.add_path(dir.path());
  // No state is stored below "excl", so nothing in there can be selected and the walk may skip the
  // branch. With a state below it, as for "excl/back" in the test above, the walk has to go in.
  d.set_state(dir / "excl", DirectoryState::Excluded);
  EXPECT_EQ(files(d), (std::vector<Collected>{{"kept/z", false}}));
  // Asking the state of excl/.inner would have stored its default: it was never asked.
  EXPECT_EQ(d.states().size(), 1u);
}

TEST_F(DirectoriesWalk, PassesOverFoldersThatCannotBeListed) {
  dir.create_file("first.txt");
  dir.create_file("gone/g");
  dir.create_file("kept/k");
  Directories d;
  d.add_path(dir.path());
  TempDir other;
  d.add_path(other.path());
  // Removed after being added, because add_path() refuses a folder that does not exist.
  other.path().rmtree(); // a root that no longer exists
  std::vector<std::string> got;
  // This relies on the files of the root being handed out before the walk enters its sub-folders:
  // "first.txt" is visited while "gone" is already known but not yet listed.
  d.get_files([&](std::shared_ptr<core::File> file) {
    // The folder vanishes between the listing of its parent and its own.
    if (file->name() == "first.txt")
      (dir / "gone").rmtree();
    got.push_back(rel(file->path()));
    return true;
  });
  // Both vanished folders are skipped without an exception, and the walk goes on to "kept".
  EXPECT_EQ(got, (std::vector<std::string>{"first.txt", "kept/k"}));
}

TEST_F(DirectoriesWalk, PassesOverUnreadableFolders) {
  dir.create_file("first.txt");
  dir.create_file("locked/l");
  dir.create_file("kept/k");
  // A file that cannot be read is left out as well.
  dir.create_file("kept/secret");
  ::chmod((dir / "locked").str().c_str(), 0);
  ::chmod((dir / "kept/secret").str().c_str(), 0);
  // Permission bits do not stop root, so the walk has to run without privileges for the locked
  // entries to have an effect. The result comes back as one string.
  std::string got = testing_support::run_unprivileged(dir.path(), [&] {
    Directories d;
    d.add_path(dir.path());
    // A set sorts the names, which makes the joined string independent of the order on disk.
    std::set<std::string> found;
    for (const Collected& c : files(d))
      found.insert(c.relative);
    std::string out;
    for (const auto& relative : found)
      out += relative + "\n";
    return out;
  });
  EXPECT_EQ(got, "first.txt\nkept/k\n");
}

TEST_F(DirectoriesWalk, StopsWhenTheVisitorSaysSo) {
  dir.create_file("a/1");
  dir.create_file("b/2");
  dir.create_file("c/3");
  Directories d;
  // Without roots there is nothing to find.
  EXPECT_FALSE(d.has_any_file());
  d.add_path(dir.path());
  int calls = 0;
  // Returning false ends the walk as a whole, not just the current folder: of the three files in
  // three folders, one is visited.
  d.get_files([&](std::shared_ptr<core::File>) {
    ++calls;
    return false;
  });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(d.has_any_file());
  // A root can be excluded like other folders, which leaves the selection without files although
  // the root stays listed.
  d.set_state(dir.path(), DirectoryState::Excluded);
  EXPECT_FALSE(d.has_any_file());
}

TEST_F(DirectoriesWalk, CancellationEndsTheWalk) {
  dir.create_file("a/1");
  Directories d;
  d.add_path(dir.path());
  // The callback's false asks for cancellation at the first progress report.
  tscommon::Job job(1, [](int, std::string_view) { return false; });
  // A cancelled walk throws instead of returning normally, so a caller cannot take a partial
  // result for a complete one. The folder walk below does the same.
  EXPECT_THROW(
      d.get_files([](std::shared_ptr<core::File>) { return true; }, {core::file_class()}, job),
      tscommon::JobCancelled);
  EXPECT_THROW(
      d.get_folders([](std::shared_ptr<core::File>) { return true; }, core::folder_class(), job),
      tscommon::JobCancelled);
}

TEST_F(DirectoriesWalk, AFolderTakenAsAFileIsNotDescendedInto) {
  dir.create_file("f1");
  dir.create_file("sub/f2");
  Directories d;
  d.add_path(dir.path());
  // With folders among the accepted classes, "sub" is handed out as an item itself, so f2 inside
  // it must not appear as well. Classes that take no folder make the walk go in instead.
  EXPECT_EQ(files(d, {core::file_class(), core::folder_class()}),
            (std::vector<Collected>{{"f1", false}, {"sub", false}}));
}

TEST_F(DirectoriesWalk, FolderWalkGivesChildrenBeforeParents) {
  dir.create_file("a/a1/x");
  dir.create_file("b/b1/y");
  dir.create_file("r/z");
  dir.create_file(".git/objects/o");
  Directories d;
  d.add_path(dir.path());
  d.set_state(dir / "b", DirectoryState::Excluded);
  // Set after "b", as setting the parent's state would drop this one.
  d.set_state(dir / "b/b1", DirectoryState::Normal);
  d.set_state(dir / "r", DirectoryState::Reference);
  std::vector<Collected> got = folders(d);
  // Siblings come in no fixed order, so the test looks up positions instead of comparing whole
  // lists.
  std::map<std::string, size_t> position;
  std::set<std::string> names;
  for (size_t i = 0; i < got.size(); ++i) {
    position[got[i].relative] = i;
    names.insert(got[i].relative);
  }
  // The set drops repeats, so equal sizes mean that no folder was handed out twice.
  EXPECT_EQ(names.size(), got.size());
  // .git/objects inherits the default state of .git although it is handed out first.
  EXPECT_EQ(names, (std::set<std::string>{"", "a", "a/a1", "b/b1", "r"}));
  // A child comes before its parent, which is why the root, with its empty relative path, is last.
  EXPECT_LT(position["a/a1"], position["a"]);
  EXPECT_EQ(got.back().relative, "");
  // "r" is the one folder set to Reference; neither its parent nor its siblings take that over.
  for (const auto& c : got)
    EXPECT_EQ(c.is_ref, c.relative == "r") << c.relative;
}

TEST(DirectoriesFile, SaveAndLoadGiveTheSameSelection) {
  TempDir dir;
  dir.create_folder("a");
  dir.create_folder("b");
  Directories d;
  d.add_path(dir / "a");
  d.add_path(dir / "b");
  // The folder "a/x" was not created: a state is saved and loaded whether or not its folder
  // exists.
  d.set_state(dir / "a/x", DirectoryState::Excluded);
  d.set_state(dir / "b", DirectoryState::Reference);
  auto file = dir / "last_directories.xml";
  d.save_to_file(file);
  const std::string a = (dir / "a").str(), b = (dir / "b").str();
  // States are written as numbers, 2 for Excluded and 1 for Reference, so files saved earlier
  // depend on the enumerators keeping their values.
  EXPECT_EQ(testing_support::read_file(file),
            "<directories><root_directory path=\"" + a + "\" /><root_directory path=\"" + b +
                "\" /><state path=\"" + a + "/x\" value=\"2\" /><state path=\"" + b +
                "\" value=\"1\" /></directories>");
  Directories loaded;
  loaded.load_from_file(file);
  EXPECT_EQ(loaded.roots(), d.roots());
  EXPECT_EQ(loaded.states(), d.states());
  // An empty selection is written as a single element that closes itself.
  EXPECT_EQ(Directories().to_xml(), "<directories />");
}

TEST(DirectoriesFile, BytesEscapeSpecialCharactersInPaths) {

  TempDir dir;
  // Each case pairs a text with the form it must take inside an attribute.
  for (const auto& c : testing_support::xml_escape_cases()) {
    Path folder = dir.create_folder(c.text);
    Directories d;
    d.add_path(folder);
    d.set_state(folder, DirectoryState::Reference);
    auto file = dir / "dirs.fennikindirs";
    d.save_to_file(file);
    // Only the folder name is replaced by its escaped form; the path of the temporary folder is
    // expected to appear unchanged.
    const std::string written = dir.path().str() + "/" + c.written;
    EXPECT_EQ(testing_support::read_file(file), "<directories><root_directory path=\"" + written +
                                                    "\" /><state path=\"" + written +
                                                    "\" value=\"1\" /></directories>")
        << c.text;
    // Reading back must undo the escaping, or the root would name a folder that does not exist.
    Directories loaded;
    loaded.load_from_file(file);
    EXPECT_EQ(loaded.roots(), d.roots()) << c.text;
    EXPECT_EQ(loaded.states(), d.states()) << c.text;
  }
}

TEST(DirectoriesFile, DefaultExcludedFolderIsSaved) {
  TempDir dir;
  dir.create_folder(".git");
  Directories d;
  d.add_path(dir.path());
  // This question is what stores the default state; to_xml() then writes it like one set by hand.
  EXPECT_EQ(d.get_state(dir / ".git"), DirectoryState::Excluded);
  EXPECT_NE(d.to_xml().find("<state path=\"" + (dir / ".git").str() + "\" value=\"2\" />"),
            std::string::npos);
}

TEST(DirectoriesFile, LoadingNeverStopsOnBadContent) {
  TempDir dir;
  dir.create_folder("a/inner");
  dir.create_folder("b");
  const std::string a = (dir / "a").str(), b = (dir / "b").str();
  // Mixes usable entries with ones to pass over: a missing folder, a root without a path, a root
  // nested in another element, and states whose value or path is bad.
  std::istringstream in("<directories>"
                        "<root_directory path=\"" +
                        a +
                        "/inner\" />"
                        "<root_directory path=\"" +
                        dir.path().str() +
                        "/gone\" />"
                        "<root_directory />"
                        "<nested><root_directory path=\"" +
                        a +
                        "\" /></nested>"
                        "<root_directory path=\"" +
                        b +
                        "\" />"
                        "<state path=\"/s/one\" value=\" 2 \" />"
                        "<state path=\"/s/two\" value=\"+1\" />"
                        "<state path=\"/s/odd\" value=\"7\" />"
                        "<state path=\"/s/bad\" value=\"two\" />"
                        "<state path=\"/s/half\" value=\"1.5\" />"
                        "<state path=\"/s/none\" />"
                        "<state path=\"\" value=\"2\" />"
                        "<state path=\"/s/one\" value=\"0\" />"
                        "</directories>");
  Directories d;
  d.load_from_file(in);
  // A later root that holds an earlier one replaces it; a missing one is dropped.
  EXPECT_EQ(d.roots(), (std::vector<Path>{dir / "a", dir / "b"}));
  // " 2 " and "+1" are read as numbers, and 7 is kept although no enumerator has that value.
  // "two", "1.5", a missing value and an empty path give no entry. The second value for /s/one
  // replaces the first but keeps its place, so 2 becomes 0.
  EXPECT_EQ(d.states(), (std::vector<std::pair<Path, DirectoryState>>{
                            {"/s/one", DirectoryState::Normal},
                            {"/s/two", DirectoryState::Reference},
                            {"/s/odd", static_cast<DirectoryState>(7)}}));

  // Input that does not parse as a whole changes nothing. In the second text the root "/" is
  // readable before the error; had it been added, it would have replaced both roots below it and
  // left one.
  for (std::string broken : {"", "<directories><root_directory path=\"/\" >", "junk"}) {
    std::istringstream bad(broken);
    d.load_from_file(bad);
    EXPECT_EQ(d.roots().size(), 2u) << broken;
  }
  // A missing file is treated the same way: no exception, and the selection stays.
  d.load_from_file(dir / "missing.xml");
  EXPECT_EQ(d.roots().size(), 2u);
}

TEST(DirectoriesFile, WriteFailureReachesTheCaller) {
  TempDir dir;
  Directories d;
  // Loading passes over its problems, but a failed save means lost settings, so it throws. Here
  // the parent folder does not exist.
  EXPECT_THROW(d.save_to_file(dir / "missing/last_directories.xml"), std::system_error);
}

} // namespace
