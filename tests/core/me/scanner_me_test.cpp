/*
 * Runs the music scanner on real files in a temporary folder and checks which files are grouped
 * and which one leads each group. A test adds files, may change the scanner's settings, and calls
 * scan, which returns paths relative to the folder with the reference first. The same files and
 * scanner can be scanned several times in a test, and settings carry over from one scan to the
 * next.
 */
#include "core/me/scanner_me.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio_fixtures.h"
#include "core/me/music_file.h"
#include "support/temp_dir.h"

namespace {

using core::FilePtr;
using core::ScanType;
using core::me::MusicFile;
using core::me::ScannerME;
using music_fixtures::copy_fixture;
using testing_support::TempDir;

using Names = std::vector<std::string>;

class ScannerMETest : public testing::Test {
protected:
  FilePtr add(const tscommon::Path& path) {
    files.push_back(std::make_shared<MusicFile>(path));
    return files.back();
  }
  FilePtr add_fixture(std::string_view name, std::string_view relative) {
    return add(copy_fixture(dir, name, relative));
  }
  FilePtr add_file(std::string_view relative, std::string_view bytes) {
    return add(dir.create_file(relative, bytes));
  }
  // The groups' members relative to the folder, reference first; the groups sorted.
  std::vector<Names> scan(ScanType type) {
    // The groups are sorted so that their order does not matter to a test, but the members are
    // left as they came, because the first one is the reference.
    scanner.scan_type = type;
    std::vector<Names> out;
    for (const core::GroupPtr& group : scanner.get_dupe_groups(files)) {
      Names names;
      for (const FilePtr& file : *group)
        names.push_back(file->path().slice_from(dir.path()).str());
      out.push_back(names);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  TempDir dir;
  ScannerME scanner;
  std::vector<FilePtr> files;
};

TEST(ScannerME, ScanOptionsInPreferenceOrder) {
  const std::vector<core::ScanOption> expected = {
      {ScanType::Filename, "Filename"},
      {ScanType::Fields, "Filename - Fields"},
      {ScanType::FieldsNoOrder, "Filename - Fields (No Order)"},
      {ScanType::Tag, "Tags"},
      {ScanType::Contents, "Contents"},
  };
  EXPECT_EQ(ScannerME().get_scan_options(), expected);
}

TEST_F(ScannerMETest, ReferenceIsTheHighestBitRateWhateverTheSizes) {
  // 64 kb/s and 80,000 bytes against 128 kb/s and 16,000 bytes.
  add_file("a/song.wav", music_fixtures::wav(8000, 8, 80000));
  add_file("b/song.wav", music_fixtures::wav(8000, 16, 8000));
  // The file with more bytes was added first and still loses, so neither size nor order of adding
  // outweighs the bit rate.
  EXPECT_EQ(scan(ScanType::Filename), (std::vector<Names>{{"b/song.wav", "a/song.wav"}}));
}

// Both files are 128 kb/s; 18,000 bytes of samples win over 16,000.
TEST_F(ScannerMETest, AtEqualBitRatesTheLargestFileIsTheReference) {
  add_file("a/song.wav", music_fixtures::wav(8000, 16, 8000));
  add_file("b/song.wav", music_fixtures::wav(8000, 16, 9000));
  EXPECT_EQ(scan(ScanType::Filename), (std::vector<Names>{{"b/song.wav", "a/song.wav"}}));
}

TEST_F(ScannerMETest, TagScanPairsEqualArtistAndTitleWhateverTheAudio) {
  add_fixture("tone440.mp3", "a.mp3");
  add_fixture("tone880.mp3", "b.mp3");
  add_fixture("tone440_retagged.mp3", "c.mp3");
  // The 320 kb/s copy is the reference.
  EXPECT_EQ(scan(ScanType::Tag), (std::vector<Names>{{"b.mp3", "a.mp3"}}));
  // The scan leaves the compared words on the file, one field for each scanned tag, which also
  // shows that artist and title are the tags compared by default.
  EXPECT_EQ(files[0]->words,
            (core::Words{core::FieldList{{"ann", "artist"}, {"morning", "tune"}}}));

  scanner.scanned_tags = {"artist", "album", "title"};
  EXPECT_TRUE(scan(ScanType::Tag).empty()) << "the albums differ";
}

TEST_F(ScannerMETest, AnEmptyTitleMatchesNothingWhenTitlesAreCompared) {
  add_fixture("tone440.mp3", "a.mp3");
  // The tags are rewritten before the file is added, so the scanner never meets the old title.
  music_fixtures::set_tags(copy_fixture(dir, "tone440.mp3", "b.mp3"), "Ann Artist", "");
  add(dir / "b.mp3");
  // Even the lowest threshold must not pair them: the equal artist would otherwise be enough to
  // let a partial match through.
  scanner.min_match_percentage = 1;
  EXPECT_TRUE(scan(ScanType::Tag).empty());

  // With the title out of the comparison, the same two files do match.
  scanner.scanned_tags = {"artist"};
  EXPECT_EQ(scan(ScanType::Tag).size(), 1u);
}

TEST_F(ScannerMETest, ContentsScanPairsOnlyFilesIdenticalAsAWhole) {
  add_fixture("tone440.mp3", "a.mp3");
  add_fixture("tone440_retagged.mp3", "b.mp3");
  add_fixture("tone440.mp3", "c/a.mp3");
  // The retagged file has the same audio but other bytes around it, so it stays out. The two
  // copies tie on bit rate and size.
  EXPECT_EQ(scan(ScanType::Contents), (std::vector<Names>{{"c/a.mp3", "a.mp3"}}));
}

// Files the reader cannot read still match by name and by contents, and the readable ones
// around them still match by tags.
TEST_F(ScannerMETest, UnreadableFilesNeverStopAScan) {
  for (const char* folder : {"x/", "y/"}) {
    add_file(std::string(folder) + "noise.mp3", "this is not audio\n");
    add_file(std::string(folder) + "cut.flac", "fLaC");
  }
  add_fixture("tone440.mp3", "a.mp3");
  add_fixture("tone880.mp3", "b.mp3");
  // The unreadable files all have empty tags, and being equally empty must not pair them.
  EXPECT_EQ(scan(ScanType::Tag), (std::vector<Names>{{"b.mp3", "a.mp3"}}));
  const std::vector<Names> pairs = {{"x/cut.flac", "y/cut.flac"}, {"x/noise.mp3", "y/noise.mp3"}};
  EXPECT_EQ(scan(ScanType::Filename), pairs);
  EXPECT_EQ(scan(ScanType::Contents), pairs);
}

// Sixty copies of one song, one in each album folder, are one group by tags and by name fields
// (words in sixty files are common words); the copy of higher bit rate is the reference.
TEST_F(ScannerMETest, ManyFilesWithEqualTagsOrFieldsAreOneGroup) {
  for (int i = 0; i < 60; ++i)
    add_fixture("tone440.mp3", "album" + std::to_string(i) + "/Ann Artist - Morning Tune.mp3");
  // Of higher bit rate than the sixty, and added after them, so it has to be moved to the front of
  // the group.
  add_fixture("tone880.mp3", "best/Ann Artist - Morning Tune.mp3");
  // Shares neither tags nor name with the others; if it slipped in, the group would have 62
  // members instead of 61.
  add_fixture("tone440_retagged.mp3", "other/Bob Other - Evening Song.mp3");
  for (ScanType type : {ScanType::Tag, ScanType::Fields, ScanType::FieldsNoOrder}) {
    const std::vector<Names> groups = scan(type);
    ASSERT_EQ(groups.size(), 1u) << static_cast<int>(type);
    EXPECT_EQ(groups[0].size(), 61u) << static_cast<int>(type);
    EXPECT_EQ(groups[0][0], "best/Ann Artist - Morning Tune.mp3") << static_cast<int>(type);
    // No file may be dropped on the way, neither as discarded nor as left out, however many share
    // the same words.
    EXPECT_EQ(scanner.discarded_file_count(), 0u);
    EXPECT_EQ(scanner.left_out_file_count(), 0u);
  }
}

} // namespace
