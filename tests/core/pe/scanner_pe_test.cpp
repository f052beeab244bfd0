/*
 * Runs ScannerPE over photos whose blocks and dimensions are handed in, so that grouping is tested
 * without decoding a picture. The fixture's make writes the given bytes to a temporary folder and
 * pairs them with unrelated blocks, which lets a test vary content, look and size separately. A
 * scanner comes from scanner_of with its type and threshold set, and its groups go through names,
 * which gives them a fixed order for comparison.
 */
#include "core/pe/scanner_pe.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

#include "core/pe/photo.h"
#include "core/se/file.h"
#include "support/temp_dir.h"

namespace {

using core::FilePtr;
using core::GroupPtr;
using core::ScanType;
using core::pe::Blocks;
using core::pe::Dimensions;
using core::pe::Orientation;
using testing_support::read_file;
using testing_support::TempDir;

const std::string FIXTURES = FENNIKIN_TEST_DATA "/pictures";

// A photo whose platform part answers given blocks and stored dimensions.
class BlockPhoto : public core::pe::Photo {
public:
  BlockPhoto(tscommon::Path path, Blocks blocks, Dimensions stored)
      : core::pe::Photo(std::move(path)), blocks_(std::move(blocks)), stored_(stored) {}

protected:
  Dimensions _plat_get_dimensions() override { return stored_; }
  // Ignores the requested count and orientation, so the blocks passed in must already have the
  // number the scanner expects.
  Blocks _plat_get_blocks(int, const Orientation&) override { return blocks_; }

private:
  Blocks blocks_;
  Dimensions stored_;
};

// 225 blocks match the 15 x 15 grid; all three channels get the same level.
Blocks uniform(std::uint8_t level) {
  return Blocks(225, {level, level, level});
}

// The names of each group's members, the reference first.
std::vector<std::vector<std::string>> names(const std::vector<GroupPtr>& groups) {
  std::vector<std::vector<std::string>> out;
  for (const GroupPtr& group : groups) {
    std::vector<std::string> members;
    for (const FilePtr& file : *group)
      members.emplace_back(file->name());
    // The sort starts at the second name, so the reference keeps its place while the order of the
    // others stops mattering. A group must have at least one member.
    std::sort(members.begin() + 1, members.end());
    out.push_back(members);
  }
  std::sort(out.begin(), out.end());
  return out;
}

class ScannerPETest : public ::testing::Test {
protected:
  FilePtr make(const std::string& name, const std::string& bytes, Blocks blocks,
               Dimensions stored = {640, 480}) {
    return std::make_shared<BlockPhoto>(dir.create_file(name, bytes), std::move(blocks), stored);
  }
  std::unique_ptr<core::pe::ScannerPE> scanner_of(ScanType type) {
    auto scanner = std::make_unique<core::pe::ScannerPE>();
    scanner->scan_type = type;
    // Below this share of likeness a pair is no match: the 97 % of shade.png passes, dark.png does
    // not.
    scanner->min_match_percentage = 95;
    return scanner;
  }

  TempDir dir;
};

TEST_F(ScannerPETest, OffersContentsAndExifTimestamp) {
  const std::vector<core::ScanOption> expected = {{ScanType::FuzzyBlock, "Contents"},
                                                  {ScanType::ExifTimestamp, "EXIF Timestamp"}};
  EXPECT_EQ(core::pe::ScannerPE().get_scan_options(), expected);
}

TEST_F(ScannerPETest, FuzzyBlockGroupsAlikePicturesOfEqualDimensions) {
  // Each picture differs from big.png in one respect that counts: shade.png by one level, dark.png
  // by 90 levels, half.png by its dimensions alone. notes.png has the very bytes of copy.png and
  // is left out for its class.
  const std::vector<FilePtr> files = {
      make("big.png", "same bytes, larger", uniform(100)),
      make("copy.png", "same bytes", uniform(100)),
      make("shade.png", "other", uniform(101)), // 3 apart per block: 97 % alike
      make("dark.png", "dark", uniform(10)),
      make("half.png", "half", uniform(100), {320, 240}),
      // Files of other classes take no part.
      std::make_shared<core::se::File>(dir.create_file("notes.png", "same bytes")),
  };
  for (const bool match_scaled : {false, true}) {
    SCOPED_TRACE(match_scaled ? "match_scaled" : "same dimensions only");
    auto scanner = scanner_of(ScanType::FuzzyBlock);
    scanner->match_scaled = match_scaled;
    // Each pass gets a cache of its own, so the second cannot draw on blocks stored by the first.
    scanner->cache_path = dir / (match_scaled ? "scaled.db" : "cache.db");
    const auto groups = scanner->get_dupe_groups(files);
    std::vector<std::vector<std::string>> expected{{"big.png", "copy.png", "shade.png"}};
    if (match_scaled)
      expected[0].push_back("half.png");
    // The expected names are ordered as names() orders them, with big.png staying in front.
    std::sort(expected[0].begin() + 1, expected[0].end());
    EXPECT_EQ(names(groups), expected);
    EXPECT_TRUE(std::filesystem::exists(scanner->cache_path->str()));
  }
}

TEST_F(ScannerPETest, WithoutACachePathATemporaryCacheServesTheScan) {
  // No cache_path is set on this scanner, and the scan must still find the pair.
  const std::vector<FilePtr> files = {make("a.png", "a", uniform(50)),
                                      make("b.png", "b", uniform(50))};
  auto scanner = scanner_of(ScanType::FuzzyBlock);
  const auto groups = scanner->get_dupe_groups(files);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]->percentage(), 99) << "alike blocks, different bytes";
}

TEST_F(ScannerPETest, ExifTimestampGroupsPicturesTakenAtTheSameSecond) {
  const std::string taken = read_file(tscommon::Path(FIXTURES + "/jfif_then_exif_le.jpg"));
  // The first two share a timestamp but have opposite blocks, 0 and 255, and different bytes, so
  // nothing except the timestamp can join them. The third has another timestamp and the fourth has
  // none.
  const std::vector<FilePtr> files = {
      make("first.jpg", taken, uniform(0)),
      make("again.jpg", taken + "trailing", uniform(255)),
      make("other.jpg", read_file(tscommon::Path(FIXTURES + "/exif_first_be.jpg")), uniform(0)),
      make("none.jpg", read_file(tscommon::Path(FIXTURES + "/no_exif.jpg")), uniform(0)),
  };
  auto scanner = scanner_of(ScanType::ExifTimestamp);
  const auto groups = scanner->get_dupe_groups(files);
  // again.jpg was given second but leads as the reference; it is the larger by the 8 bytes of
  // "trailing".
  EXPECT_EQ(names(groups), (std::vector<std::vector<std::string>>{{"again.jpg", "first.jpg"}}));
}

TEST_F(ScannerPETest, OtherScanTypesAreRefused) {
  for (const ScanType type : {ScanType::Filename, ScanType::Contents, ScanType::Tag}) {
    auto scanner = scanner_of(type);
    // Caught by hand instead of with EXPECT_THROW, because the message is checked as well as the
    // type.
    try {
      scanner->get_dupe_groups({make("a.png", "a", uniform(1))});
      ADD_FAILURE() << "no error for scan type " << static_cast<int>(type);
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Invalid scan type");
    }
  }
}

} // namespace
