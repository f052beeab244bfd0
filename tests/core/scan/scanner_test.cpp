/*
 * Exercises get_dupe_groups of core::Scanner and ScannerSE from the choice of files to the
 * finished groups. Most tests create real files in a temporary folder, scan them and compare the
 * members' relative paths, with the reference first. Where only one stage matters, a small
 * subclass replaces it: fixed matches instead of a real comparison, tags from a map, or direct
 * access to the tie-breaker. Files tied on size get their reference by name and depth, so many
 * expected lists depend on those rules as well as on the matching.
 */
#include "core/scan/scanner.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/files/file.h"
#include "core/grouping/group.h"
#include "core/se/scanner_se.h"
#include "core/selection/ignore_list.h"
#include "support/temp_dir.h"
#include "tscommon/job.h"
#include "tscommon/log.h"

namespace {

using core::File;
using core::FilePtr;
using core::GroupPtr;
using core::Match;
using core::ScanType;
using core::se::ScannerSE;
using testing_support::TempDir;
using tscommon::Path;

using Names = std::vector<std::string>;

// The members' paths relative to `base`, reference first.
Names members(const core::Group& group, const Path& base) {
  Names out;
  for (const FilePtr& file : group)
    out.push_back(file->path().slice_from(base).str());
  return out;
}

// Groups and members stay in the order the scanner gave them. Tests in which that order is not the
// point sort the result before comparing.
std::vector<Names> all_members(const std::vector<GroupPtr>& groups, const Path& base) {
  std::vector<Names> out;
  for (const GroupPtr& group : groups)
    out.push_back(members(*group, base));
  return out;
}

// Each test gets a new fixture object and with it a folder of its own, so names such as "a" or
// "x/song.txt" cannot clash between tests.
class ScannerTest : public testing::Test {
protected:
  FilePtr file(std::string_view relative, std::string_view bytes = "data") {
    return std::make_shared<File>(dir.create_file(relative, bytes));
  }
  // Nothing is created on disk here. The tests first put files below the folder with file(), or
  // remove the folder afterwards to get one that has vanished.
  FilePtr folder(std::string_view relative) {
    return std::make_shared<core::Folder>(dir / relative);
  }
  std::vector<Names> scan(core::Scanner& scanner, const std::vector<FilePtr>& files,
                          const core::IgnoreList* ignore_list = nullptr) {
    return all_members(scanner.get_dupe_groups(files, ignore_list), dir.path());
  }

  TempDir dir;
};

// Hands get_dupe_groups fixed matches, and keeps the files it was given.
class FixedMatchesScanner : public core::Scanner {
public:
  std::vector<Match> matches;
  std::vector<FilePtr> received;

protected:
  std::vector<Match> _getmatches(std::vector<FilePtr> files, tscommon::Job&) override {
    // These are the files that get_dupe_groups passes on to matching, so a test can see which ones
    // were dropped before any comparison.
    received = std::move(files);
    return matches;
  }
};

// Opens the reference tie-breaker to the tests.
class TieBreakerScanner : public core::Scanner {
public:
  using core::Scanner::_tie_breaker;
};

// A scanner whose files carry the tags given by file name.
class TagScanner : public core::Scanner {
public:
  // The transparent std::less<> lets find() take the string_view tag directly, without building a
  // std::string for each lookup.
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> tags;

protected:
  // A file missing from the map and a tag missing from its file both give an empty text, which is
  // how a test describes an untagged file.
  std::string _tag_text(File& file, std::string_view tag) const override {
    auto of_file = tags.find(file.name());
    if (of_file == tags.end())
      return {};
    auto value = of_file->second.find(tag);
    return value == of_file->second.end() ? std::string() : value->second;
  }
};

TEST(Scanner, ScanOptions) {
  EXPECT_EQ(ScannerSE().get_scan_options(),
            (std::vector<core::ScanOption>{{ScanType::Filename, "Filename"},
                                           {ScanType::Contents, "Contents"},
                                           {ScanType::Folders, "Folders"}}));
  // The base class offers no list of options of its own; asking it for one is a logic error, while
  // ScannerSE answers with three.
  EXPECT_THROW(core::Scanner().get_scan_options(), std::logic_error);
  // The numeric values are pinned, so inserting or reordering enumerators ahead of these two shows
  // up here.
  EXPECT_EQ(static_cast<int>(ScanType::FuzzyBlock), 10);
  EXPECT_EQ(static_cast<int>(ScanType::ExifTimestamp), 11);
}

// A true result means that the other file should take the candidate's place as reference. A name
// with "copy" loses to one without it, even from a deeper folder, and so does a name with a
// separate number added. Otherwise the deeper path wins: "/a/b/song 2.mp3" loses to "/a/song.mp3"
// because of its number, but "/a/b/song_2.mp3" stays, since "_2" does not count as one.
TEST(Scanner, TieBreaker) {
  struct Case {
    const char* candidate;
    const char* other;
    bool other_wins;
  } cases[] = {
      {"/a/song.mp3", "/a/song (copy).mp3", false},
      {"/a/song (copy).mp3", "/a/song.mp3", true},
      {"/a/Song - COPY.mp3", "/a/b/song.mp3", true},
      {"/a/b/song copy.mp3", "/a/copy of song.mp3", false},
      {"/a/song.mp3", "/a/b/song 2.mp3", false},
      {"/a/b/song 2.mp3", "/a/song.mp3", true},
      {"/a/b/song (2).mp3", "/a/song.mp3", true},
      {"/a/b/song[12].mp3", "/a/song.mp3", true},
      {"/a/b/song{3}.mp3", "/a/song.mp3", true},
      {"/a/b/song 2 live.mp3", "/a/song.mp3", true},
      {"/a/b/song  (2)  .mp3", "/a/song.mp3", true},
      {"/a/b/SONG 2.MP3", "/a/song.mp3", true},
      {"/a/b/song \xd9\xa3.mp3", "/a/song.mp3", true},     // ARABIC-INDIC DIGIT THREE
      {"/a/b/song\xc2\xa0(2).mp3", "/a/song.mp3", true},   // no-break space before the number
      {"/a/b/song \xef\xbc\x92.mp3", "/a/song.mp3", true}, // FULLWIDTH DIGIT TWO
      {"/a/b/song_2.mp3", "/a/song.mp3", false},
      {"/a/b/songs.mp3", "/a/song.mp3", false},
      {"/a/b/song (2.mp3", "/a/song.mp3", false},
      {"/a/b/song.mp3", "/a/song.mp3", false},
      {"/a/x.txt", "/a/b/x.txt", true},
      {"/a/b/x.txt", "/a/x.txt", false},
      {"/a/b/\xff\xfe 2.txt", "/a/\xff\xfe.txt", true}, // names that are not UTF-8
  };
  TieBreakerScanner scanner;
  for (const auto& c : cases) {
    // None of these paths is created by the test; the cases differ in name and depth alone.
    File candidate{Path(c.candidate)};
    File other{Path(c.other)};
    EXPECT_EQ(scanner._tie_breaker(candidate, other), c.other_wins)
        << c.candidate << " vs " << c.other;
  }
}

// Size comes before the name rules: "sub/song (copy).mp3" with 2 bytes beats "song.mp3" with 1,
// although "copy" would lose a tie.
TEST_F(ScannerTest, ReferenceIsTheLargestThenChosenByName) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files; // path, contents
    const char* reference;
  } cases[] = {
      {"copy loses", {{"song (copy).mp3", "x"}, {"song.mp3", "x"}}, "song.mp3"},
      {"number loses", {{"song.mp3", "x"}, {"song 2.mp3", "x"}}, "song.mp3"},
      {"deeper wins", {{"a/x.txt", "x"}, {"a/b/x.txt", "x"}}, "a/b/x.txt"},
      {"larger wins", {{"song.mp3", "x"}, {"sub/song (copy).mp3", "xx"}}, "sub/song (copy).mp3"},
  };
  for (const auto& c : cases) {
    // Both input orders must give the same reference, otherwise it would depend on how the folders
    // were walked.
    for (bool reversed : {false, true}) {
      TempDir tree;
      std::vector<FilePtr> files;
      for (auto [path, contents] : c.files)
        files.push_back(std::make_shared<File>(tree.create_file(path, contents)));
      if (reversed)
        std::reverse(files.begin(), files.end());
      ScannerSE scanner;
      // Names such as "song" and "song 2" match only in part. A minimum of 0 keeps them in one
      // group, so that the choice of reference can be tested.
      scanner.min_match_percentage = 0;
      auto groups = scanner.get_dupe_groups(files);
      ASSERT_EQ(groups.size(), 1u) << c.name;
      EXPECT_EQ(groups[0]->ref()->path().slice_from(tree.path()).str(), c.reference)
          << c.name << (reversed ? " (reversed)" : "");
    }
  }
}

TEST_F(ScannerTest, ContentsScanGroupsIdenticalFiles) {
  auto a = file("a.bin", "same contents");
  auto b = file("sub/b.bin", "same contents");
  auto c = file("c.bin", "other contents");
  ScannerSE scanner;
  scanner.scan_type = ScanType::Contents;
  // The two equal files tie on size and neither name has a copy mark or number, so the deeper
  // "sub/b.bin" is the reference and comes first.
  EXPECT_EQ(scan(scanner, {a, b, c}), (std::vector<Names>{{"sub/b.bin", "a.bin"}}));
  EXPECT_EQ(scanner.discarded_file_count(), 0u);
}

// Both names split at the dash into the same two fields, in opposite order. Without regard to
// order that is a full match of 100; with it, no group is left.
TEST_F(ScannerTest, FieldOrderMattersOnlyForFieldsScans) {
  auto a = file("x/Artist - Title.mp3");
  auto b = file("y/Title - Artist.mp3");
  core::Scanner scanner;
  scanner.scan_type = ScanType::FieldsNoOrder;
  auto groups = scanner.get_dupe_groups({a, b});
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]->percentage(), 100);
  scanner.scan_type = ScanType::Fields;
  EXPECT_TRUE(scanner.get_dupe_groups({a, b}).empty());
}

TEST_F(ScannerTest, FilenameScanIgnoresTheExtensionUnlessKindsMayNotMix) {
  // The differing sizes settle the reference: song.ogg has 2 bytes against 1, so it leads the
  // expected group.
  auto mp3 = file("song.mp3", "1");
  auto ogg = file("song.ogg", "22");
  auto other = file("other song.mp3");
  ScannerSE scanner;
  EXPECT_EQ(scan(scanner, {mp3, ogg, other}), (std::vector<Names>{{"song.ogg", "song.mp3"}}));
  scanner.mix_file_kind = false;
  EXPECT_TRUE(scan(scanner, {mp3, ogg, other}).empty());
}

// The sizes are 10240 and 10239 bytes, one on each side of the limit. The threshold is inclusive:
// the first pair stays and the second goes.
TEST_F(ScannerTest, SizeThresholdKeepsFilesOfExactlyThatSize) {
  const std::string big(10 * 1024, 'x');
  const std::string small(10 * 1024 - 1, 'x');
  std::vector<FilePtr> files{file("x/big.txt", big), file("y/big.txt", big),
                             file("x/small.txt", small), file("y/small.txt", small)};
  for (ScanType type : {ScanType::Filename, ScanType::Contents}) {
    ScannerSE scanner;
    scanner.scan_type = type;
    scanner.size_threshold = 10 * 1024;
    auto groups = scan(scanner, files);
    ASSERT_EQ(groups.size(), 1u) << static_cast<int>(type);
    EXPECT_EQ(groups[0].size(), 2u);
    EXPECT_TRUE(groups[0][0].ends_with("big.txt")) << groups[0][0];
    // With a threshold of 0 the small pair returns as a second group, which shows that the size
    // alone had kept it out.
    scanner.size_threshold = 0;
    EXPECT_EQ(scan(scanner, files).size(), 2u) << static_cast<int>(type);
  }
}

TEST_F(ScannerTest, ReferenceFilesComeFirstAndNeverGroupAlone) {
  auto ref1 = file("ref/song.mp3", "1");
  auto ref2 = file("ref/other/song.mp3", "1");
  ref1->is_ref = ref2->is_ref = true;
  ScannerSE scanner;
  // The two names and contents are equal, yet a group needs at least one file that is not a
  // reference.
  EXPECT_TRUE(scan(scanner, {ref1, ref2}).empty());

  auto dupe = file("dupes/song.mp3", "a much larger file");
  // By size the 18-byte dupe would lead the 1-byte file; is_ref outranks size and puts
  // ref/song.mp3 first.
  EXPECT_EQ(scan(scanner, {dupe, ref1}), (std::vector<Names>{{"ref/song.mp3", "dupes/song.mp3"}}));
}

// x/s and y/s match as well, but both lie inside the matching pair x and y, so reporting them
// would repeat the same duplicates.
TEST_F(ScannerTest, FolderScanKeepsOnlyTheTopmostMatchingFolders) {
  file("x/s/f.txt", "f");
  file("x/g.txt", "g");
  file("y/s/f.txt", "f");
  file("y/g.txt", "g");
  ScannerSE scanner;
  scanner.scan_type = ScanType::Folders;
  auto groups = scan(scanner, {folder("x"), folder("x/s"), folder("y"), folder("y/s")});
  ASSERT_EQ(groups.size(), 1u);
  std::sort(groups[0].begin(), groups[0].end());
  EXPECT_EQ(groups[0], (Names{"x", "y"}));
}

TEST_F(ScannerTest, FolderScanKeepsANestedFolderMatchedWithATopFolder) {
  file("x/s/f.txt", "f");
  file("x/g.txt", "g");
  file("y/s/f.txt", "f");
  file("y/g.txt", "g");
  file("z/f.txt", "f"); // z matches x/s and y/s
  ScannerSE scanner;
  scanner.scan_type = ScanType::Folders;
  auto groups =
      scan(scanner, {folder("x"), folder("x/s"), folder("y"), folder("y/s"), folder("z")});
  ASSERT_EQ(groups.size(), 2u);
  for (auto& names : groups)
    std::sort(names.begin(), names.end());
  std::sort(groups.begin(), groups.end());
  EXPECT_EQ(groups[0], (Names{"x", "y"}));
  // z matches x/s and y/s, but the match between those two is dropped because it lies inside x and
  // y. Members must all match each other, so only one of them can join z; which one is left open.
  EXPECT_EQ(groups[1].size(), 2u);
  EXPECT_EQ(groups[1][1], "z");
}

TEST_F(ScannerTest, VanishedFilesAndUnreadableFoldersNeverStopTheScan) {
  // The File objects are made while all three files exist; z/song.txt is removed afterwards, as if
  // it had vanished between the walk and the scan.
  std::vector<FilePtr> files{file("x/song.txt"), file("y/song.txt"), file("z/song.txt")};
  (dir / "z/song.txt").remove();
  for (ScanType type : {ScanType::Filename, ScanType::Contents}) {
    ScannerSE scanner;
    scanner.scan_type = type;
    auto groups = scan(scanner, files);
    ASSERT_EQ(groups.size(), 1u) << static_cast<int>(type);
    std::sort(groups[0].begin(), groups[0].end());
    EXPECT_EQ(groups[0], (Names{"x/song.txt", "y/song.txt"})) << static_cast<int>(type);
  }

  file("p/f.txt", "f");
  file("q/f.txt", "f");
  // The contents differ from those of p and q, so the folder matches neither of them even when the
  // test runs as root, whom mode 0 does not stop.
  file("locked/inner/f.txt", "something else");
  ::chmod((dir / "locked/inner").str().c_str(), 0);
  // gone held the same file as p and q, so it would have joined their group had it not been
  // removed before the scan.
  file("gone/f.txt", "f");
  auto gone = folder("gone");
  (dir / "gone").rmtree();
  ScannerSE scanner;
  scanner.scan_type = ScanType::Folders;
  auto groups = scan(scanner, {folder("p"), folder("locked"), gone, folder("q")});
  ASSERT_EQ(groups.size(), 1u);
  std::sort(groups[0].begin(), groups[0].end());
  EXPECT_EQ(groups[0], (Names{"p", "q"}));
}

TEST_F(ScannerTest, RepeatedPathsAreScannedOnce) {
  // Two forms of a path that differ only in case stand for the same file on a case-insensitive
  // file system; a symbolic link or a hard link makes them the same file here.
  struct Case {
    const char* name;
    // Each case builds its tree in a function returning void, as ASSERT_EQ requires. A failed
    // assertion leaves only that function, not the test.
    void (*make)(const TempDir&);
    size_t kept;
  } cases[] = {
      {"symbolic link to the folder",
       [](const TempDir& d) {
         d.create_file("Dir/f.txt");
         // A relative link target is resolved from the folder that holds the link, so "Dir" means
         // the sibling folder in the same tree.
         ASSERT_EQ(::symlink("Dir", (d / "dir").str().c_str()), 0);
       },
       1},
      {"hard link",
       [](const TempDir& d) {
         d.create_file("Dir/f.txt");
         d.create_folder("dir");
         ASSERT_EQ(::link((d / "Dir/f.txt").str().c_str(), (d / "dir/f.txt").str().c_str()), 0);
       },
       1},
      {"two different files",
       [](const TempDir& d) {
         d.create_file("Dir/f.txt");
         d.create_file("dir/f.txt");
       },
       2},
      {"neither exists", [](const TempDir&) {}, 1},
  };
  // With the walk's status of each file (its inode) and without it.
  for (const bool walked : {false, true}) {
    for (const auto& c : cases) {
      TempDir tree;
      c.make(tree);
      auto upper = std::make_shared<File>(tree / "Dir/f.txt");
      auto lower = std::make_shared<File>(tree / "dir/f.txt");
      for (const FilePtr& f : {upper, lower}) {
        // A path that does not exist yields no status, so the "neither exists" case runs without
        // one in both rounds.
        if (std::optional<core::EntryStat> stat = core::entry_stat(f->path()); stat && walked)
          f->set_stat(*stat);
      }
      FixedMatchesScanner scanner;
      scanner.get_dupe_groups({upper, lower});
      // The count is asserted before the first element is read, since an empty list would make
      // received[0] invalid. Of two paths for the same file the one listed first is kept.
      ASSERT_EQ(scanner.received.size(), c.kept) << c.name << (walked ? ", walked" : "");
      EXPECT_EQ(scanner.received[0], upper) << c.name << (walked ? ", walked" : "");
    }
  }

  // The same path listed twice is dropped; other paths to the same file are not looked at.
  auto f = file("f.txt");
  ASSERT_EQ(::link((dir / "f.txt").str().c_str(), (dir / "g.txt").str().c_str()), 0);
  auto g = std::make_shared<File>(dir / "g.txt");
  FixedMatchesScanner scanner;
  scanner.get_dupe_groups({f, std::make_shared<File>(dir / "f.txt"), g});
  // The pointers are compared, not the paths: of the two File objects for f.txt the first must
  // survive. g.txt stays although it is a hard link to the same file, because its path differs by
  // more than case.
  EXPECT_EQ(scanner.received, (std::vector<FilePtr>{f, g}));

  // Letters beyond ASCII lower too, some of them to ASCII: the Kelvin sign is a "k".
  for (const char* upper_name : {"\xC3\x84.txt", "\xE2\x84\xAA.txt"}) {
    const std::string lower_name = upper_name[0] == '\xC3' ? "\xC3\xA4.txt" : "k.txt";
    TempDir tree;
    tree.create_file(upper_name);
    ASSERT_EQ(::symlink(upper_name, (tree / lower_name).str().c_str()), 0);
    auto upper = std::make_shared<File>(tree / upper_name);
    FixedMatchesScanner other;
    other.get_dupe_groups({upper, std::make_shared<File>(tree / lower_name)});
    EXPECT_EQ(other.received, (std::vector<FilePtr>{upper})) << lower_name;
  }
}

// The a-b match of 100 forms a group. c matches b at 90 but has no match with a, so it cannot
// join, and having no other group it counts as the one discarded file.
TEST_F(ScannerTest, DiscardedFilesAreCountedForWordScansOnly) {
  auto a = file("a");
  auto b = file("b");
  auto c = file("c");
  struct Case {
    ScanType type;
    size_t discarded;
  } cases[] = {
      {ScanType::Filename, 1},
      {ScanType::Fields, 1},
      {ScanType::FieldsNoOrder, 1},
      {ScanType::Tag, 1},
  };
  for (const auto& row : cases) {
    FixedMatchesScanner scanner;
    scanner.scan_type = row.type;
    scanner.matches = {{a, b, 100}, {b, c, 90}};
    EXPECT_EQ(scan(scanner, {a, b, c}), (std::vector<Names>{{"a", "b"}}));
    EXPECT_EQ(scanner.discarded_file_count(), row.discarded) << static_cast<int>(row.type);
  }
}

TEST_F(ScannerTest, IgnoredPairsAreDroppedInEitherOrientation) {
  auto a = file("a");
  auto b = file("b");
  auto c = file("c");
  FixedMatchesScanner scanner;
  scanner.matches = {{a, b, 100}, {b, c, 90}};
  core::IgnoreList empty;
  // An empty ignore list must act like none at all: the a-b group is still found.
  EXPECT_EQ(scan(scanner, {a, b, c}, &empty), (std::vector<Names>{{"a", "b"}}));

  core::IgnoreList ignored;
  // The pair is entered as b, a while the match holds a, b. With that match gone, b is free to
  // group with c. The count is then 0, because a had no match left to be discarded from.
  ignored.Ignore(b->path().str(), a->path().str());
  EXPECT_EQ(scan(scanner, {a, b, c}, &ignored), (std::vector<Names>{{"b", "c"}}));
  EXPECT_EQ(scanner.discarded_file_count(), 0u);
}

TEST_F(ScannerTest, TagScanComparesTheSelectedTagsInTagOrder) {
  auto one = file("one.mp3");
  auto two = file("two.mp3");
  auto blank1 = file("blank1.mp3");
  auto blank2 = file("blank2.mp3");
  TagScanner scanner;
  scanner.scan_type = ScanType::Tag;
  scanner.tags = {
      {"one.mp3", {{"artist", "The Band"}, {"title", "First"}, {"year", "1999"}}},
      {"two.mp3", {{"artist", "The Band"}, {"title", "Second"}, {"year", "1999"}}},
      {"blank1.mp3", {{"title", "Same"}}},
      {"blank2.mp3", {{"title", "Same"}}},
  };
  // Only the artist is compared. The two blank files share a title, which is not selected, and
  // their empty artists must not count as equal.
  scanner.scanned_tags = {"artist"};
  auto groups = scanner.get_dupe_groups({one, two, blank1, blank2});
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]->percentage(), 100);
  EXPECT_EQ(groups[0]->size(), 2u);
  EXPECT_FALSE(groups[0]->contains(blank1.get()));
  // Fields in tag order: year after artist, whatever the set's order.
  ASSERT_TRUE(one->words);
  EXPECT_EQ(std::get<core::FieldList>(*one->words), (core::FieldList{{"the", "band"}}));

  scanner.scanned_tags = {"year", "artist", "title"};
  // The titles "First" and "Second" have no word in common, and that one field is enough to leave
  // no group although artist and year agree.
  EXPECT_EQ(scanner.get_dupe_groups({one, two}).size(), 0u);
  // The same File object was scanned before with the artist alone, so its stored words must be
  // rebuilt when the selected tags change.
  EXPECT_EQ(std::get<core::FieldList>(*one->words),
            (core::FieldList{{"the", "band"}, {"first"}, {"1999"}}));
  scanner.scanned_tags = {"year", "artist"};
  EXPECT_EQ(scanner.get_dupe_groups({one, two}).size(), 1u);
}

// Both files hold the same default bytes, but a filename scan compares words, and these names must
// not match merely for having none to compare.
TEST_F(ScannerTest, NamesWithoutLatinWordsMatchNothing) {
  ScannerSE scanner;
  EXPECT_TRUE(
      scan(scanner, {file("\xe6\x97\xa5\xe6\x9c\xac.txt"), file("\xe4\xb8\xad\xe5\x9b\xbd.txt")})
          .empty());
}

TEST_F(ScannerTest, ReportsProgressAndLogs) {
  auto a = file("x/song.txt");
  auto b = file("y/song.txt");
  std::vector<std::string> lines;
  // The log threshold and its sinks outlive the test, so the old threshold is kept and put back.
  // The sink writes to a local vector by reference and must be removed before that goes out of
  // scope; hence no ASSERT stands between adding and removing it.
  const auto old_threshold = tscommon::log::threshold();
  tscommon::log::set_threshold(tscommon::log::Level::debug);
  int sink = tscommon::log::add_sink(
      [&](tscommon::log::Level, std::string_view message) { lines.emplace_back(message); });
  std::vector<std::string> descs;
  tscommon::Job job(1, [&](int, std::string_view desc) {
    if (!desc.empty())
      descs.emplace_back(desc);
    // Returning true lets the job go on; the cancellation test returns false from the same
    // callback.
    return true;
  });
  ScannerSE scanner;
  // Both files hold 4 bytes, so a threshold of 1 drops neither, and the progress of the size pass
  // appears among the texts checked below.
  scanner.size_threshold = 1;
  auto groups = scanner.get_dupe_groups({a, b}, nullptr, job);
  tscommon::log::remove_sink(sink);
  tscommon::log::set_threshold(old_threshold);

  EXPECT_EQ(groups.size(), 1u);
  auto has = [](const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  for (const char* line :
       {"Getting matches. Scan type: 0", "Found 1 matches", "Grouping matches", "Created 1 groups"})
    EXPECT_TRUE(has(lines, line)) << line;
  EXPECT_TRUE(has(lines, "Reading metadata of " + a->path().str()));
  for (const char* desc : {"Read size of 2/2 files", "Read metadata of 2/2 files",
                           "Almost done! Fiddling with results..."})
    EXPECT_TRUE(has(descs, desc)) << desc;
  // The final message must also be the last one, so no stage may report a description after it.
  EXPECT_EQ(descs.back(), "Almost done! Fiddling with results...");
}

TEST_F(ScannerTest, CancellationUnwindsTheScan) {
  auto a = file("x/song.txt");
  auto b = file("y/song.txt");
  // The callback refuses to continue at every report. The scan must then end with JobCancelled
  // reaching the caller, not with a partial list of groups.
  tscommon::Job job(1, [](int, std::string_view) { return false; });
  ScannerSE scanner;
  EXPECT_THROW(scanner.get_dupe_groups({a, b}, nullptr, job), tscommon::JobCancelled);
}

} // namespace
