/*
 * Exercises core::pe::Photo through a subclass that replaces its two platform hooks, so no picture
 * is decoded: dimensions come from a public field and the orientation handed over with a block
 * request is recorded. EXIF data, in contrast, is read from bytes on disk, either fixtures copied
 * into a temporary folder or a minimal JPEG header assembled by jpeg_with_entry. Tests set the
 * stored dimensions, ask the photo, then look at both its answers and what the hooks saw. The
 * later fixture puts two such photos in a group to check the display values and their deltas.
 */
#include "core/pe/photo.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "tscommon/format.h"

namespace {

using core::DisplayInfo;
using core::pe::Blocks;
using core::pe::Dimensions;
using core::pe::Orientation;
using testing_support::LogCapture;
using testing_support::read_file;
using testing_support::TempDir;

const std::string FIXTURES = FENNIKIN_TEST_DATA "/pictures";

// A photo whose platform part answers given stored dimensions and records what it is asked.
class FakePhoto : public core::pe::Photo {
public:
  using core::pe::Photo::Photo;
  Dimensions stored{400, 300};
  // Counts the hook's calls, so that a test can tell a remembered answer from a second request.
  int dimension_reads = 0;
  // Stays empty until blocks are requested, which keeps "never asked" apart from "asked with
  // orientation 0".
  std::optional<Orientation> blocks_orientation;

protected:
  Dimensions _plat_get_dimensions() override {
    ++dimension_reads;
    return stored;
  }
  Blocks _plat_get_blocks(int count, const Orientation& orientation) override {
    blocks_orientation = orientation;
    // Only the number of blocks matters here: a count of 15 gives 15 * 15 = 225 default blocks.
    return Blocks(static_cast<std::size_t>(count * count));
  }
};

// The stored dimensions are set after construction, which works because the photo asks its hook
// for them only when they are first needed.
std::shared_ptr<FakePhoto> photo(const tscommon::Path& path, Dimensions stored = {400, 300}) {
  auto p = std::make_shared<FakePhoto>(path);
  p->stored = stored;
  return p;
}

std::string le16(unsigned v) {
  // The casts are required: braces forbid narrowing an unsigned value to char. 274 is 0x0112 and
  // comes out as the bytes 12 01.
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
std::string le32(unsigned v) {
  return le16(v & 0xFFFF) + le16(v >> 16);
}

// A JPEG start whose EXIF segment holds one primary-directory entry with the values inline.
std::string jpeg_with_entry(unsigned tag, unsigned type, unsigned count, const std::string& value) {
  // The header takes 8 bytes, which is why the directory offset is 8. The value is padded with
  // zeros and cut to the 4 bytes an entry can hold inline, so a longer value would be truncated
  // while count still gave its full size.
  std::string tiff = "II" + le16(42) + le32(8) + le16(1) + le16(tag) + le16(type) + le32(count) +
                     (value + std::string(4, '\0')).substr(0, 4) + le32(0);
  // The segment length covers its own 2 bytes and the 6 of the Exif marker: 26 bytes of TIFF data
  // give 34.
  const std::size_t length = tiff.size() + 8;
  // The length goes high byte first, unlike the little-endian TIFF data after it. The literals
  // carry explicit sizes because "Exif\0\0" would otherwise end at its first zero byte.
  return std::string("\xFF\xD8\xFF\xE1", 4) + static_cast<char>(length >> 8) +
         static_cast<char>(length & 0xFF) + std::string("Exif\0\0", 6) + tiff;
}

class PhotoTest : public ::testing::Test {
protected:
  // Works on a copy under a name of the test's choosing, so a test may delete the file or check
  // its name without touching the fixture.
  tscommon::Path copy_fixture(const std::string& name, const std::string& as) {
    return dir.create_file(as, read_file(tscommon::Path(FIXTURES + "/" + name)));
  }
  TempDir dir;
};

TEST_F(PhotoTest, OrientationSixExchangesTheSidesAndReachesTheBlocks) {
  // The fixture is stored with orientation 6 and a DateTimeOriginal.
  auto p = photo(copy_fixture("jfif_then_exif_le.jpg", "turned.jpg"), {400, 300});
  // Stored as 400 x 300, the picture lies on its side, so the photo answers 300 x 400.
  EXPECT_EQ(p->dimensions(), Dimensions(300, 400));
  EXPECT_EQ(p->exif_timestamp(), "2021:05:04 10:11:12");
  EXPECT_EQ(p->get_blocks(15).size(), 225u);
  EXPECT_EQ(p->blocks_orientation, Orientation(6));
}

TEST_F(PhotoTest, ExifIsReadOnceForOrientationAndTimestamp) {
  const tscommon::Path path = copy_fixture("exif_first_be.jpg", "once.jpg");
  auto p = photo(path);
  // This first question makes the photo read the file; the timestamp has to come out of the same
  // read, as the file is gone before it is asked for.
  EXPECT_EQ(p->orientation(), Orientation(3));
  // What was read stays, whatever happens to the file afterwards.
  std::filesystem::remove(path.str());
  LogCapture log;
  EXPECT_EQ(p->exif_timestamp(), "1999:12:31 23:59:59");
  EXPECT_EQ(p->orientation(), Orientation(3));
  EXPECT_EQ(p->dimensions(), Dimensions(400, 300)) << "orientation 3 keeps the sides";
  EXPECT_EQ(p->dimensions(), Dimensions(400, 300));
  // Dimensions were asked for twice above, but the hook answered once.
  EXPECT_EQ(p->dimension_reads, 1);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(PhotoTest, WithoutExifOrientationIsZeroAndTimestampEmptyWithOneInfoLine) {
  const auto old_threshold = tscommon::log::threshold();
  // The expected line is logged at info level, so the threshold must let it through; the earlier
  // level is put back after the loop.
  tscommon::log::set_threshold(tscommon::log::Level::info);
  // Three ways to have no EXIF: a JPEG without it, a file of zero bytes and a path where nothing
  // exists.
  for (const auto& path : {copy_fixture("no_exif.jpg", "plain.jpg"),
                           dir.create_file("empty.png", ""), dir / "vanished.png"}) {
    SCOPED_TRACE(path.str());
    LogCapture log;
    auto p = photo(path, {640, 480});
    EXPECT_EQ(p->exif_timestamp(), "");
    EXPECT_EQ(p->orientation(), Orientation(0));
    EXPECT_EQ(p->dimensions(), Dimensions(640, 480));
    // Timestamp, orientation and dimensions each need the EXIF data, yet one line is logged: the
    // failed read is remembered and not tried again.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "INFO Couldn't read EXIF of picture: " + path.str());
  }
  tscommon::log::set_threshold(old_threshold);
}

TEST_F(PhotoTest, OrientationStoredAsTextIsItsFirstCharacter) {
  struct Case {
    const char* name;
    std::string value;
    Orientation orientation;
    Dimensions dimensions;
  };
  // The explicit sizes keep the terminating zero inside the value, so the entry's count includes
  // it: "6" is stored as 2 bytes.
  const Case cases[] = {
      {"a digit as text still exchanges the sides",
       std::string("6\0", 2),
       std::string("6"),
       {300, 400}},
      {"a text that is no number keeps them", std::string("xy\0", 3), std::string("x"), {400, 300}},
      {"an empty text", std::string("\0", 1), std::string(), {400, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = photo(
        dir.create_file(std::string(c.name) + ".jpg",
                        jpeg_with_entry(274, 2, static_cast<unsigned>(c.value.size()), c.value)));
    EXPECT_EQ(p->orientation(), c.orientation);
    EXPECT_EQ(p->dimensions(), c.dimensions);
    p->get_blocks(15);
    // The platform hook receives the orientation as the text it was, not converted to a number.
    EXPECT_EQ(p->blocks_orientation, c.orientation);
  }
}

TEST_F(PhotoTest, HandlesPictureExtensionsInAnyCaseButNoLinks) {
  struct Case {
    const char* name;
    bool handled;
  };
  // The last two rows show that a bare "jpg" without a dot and a name ending in a dot have no
  // picture extension.
  const Case cases[] = {{"a.png", true},  {"b.JPG", true},  {"c.jpeg", true}, {"d.Gif", true},
                        {"e.bmp", true},  {"f.tiff", true}, {"g.TIF", true},  {"h.webp", false},
                        {"i.txt", false}, {"jpg", false},   {"k.jpg.", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(core::pe::Photo::can_handle(dir.create_file(c.name, "x")), c.handled) << c.name;
  }
  // The link's target passed in the loop above, so it is the link itself that is refused.
  std::filesystem::create_symlink((dir / "b.JPG").str(), (dir / "link.jpg").str());
  EXPECT_FALSE(core::pe::Photo::can_handle(dir / "link.jpg"));
  dir.create_folder("folder.jpg");
  EXPECT_FALSE(core::pe::Photo::can_handle(dir / "folder.jpg"));
}

TEST_F(PhotoTest, InfoValuesAddDimensionsAndTimestamp) {
  auto p = photo(copy_fixture("jfif_then_exif_le.jpg", "turned.jpg"), {400, 300});
  // These are the sides after the turn, not the stored 400 x 300.
  EXPECT_EQ(p->info_value("dimensions"),
            tscommon::SortValue(std::vector<tscommon::SortValue>{300, 400}));
  EXPECT_EQ(p->info_value("exif_timestamp"), tscommon::SortValue("2021:05:04 10:11:12"));
  EXPECT_EQ(p->info_value("name"), tscommon::SortValue("turned.jpg"));
}

class PhotoDisplayInfo : public ::testing::Test {
protected:
  void SetUp() override {
    // The sizes and times are chosen for round differences: 20 KB against 10 KB, and the duplicate
    // modified 90 seconds earlier.
    ref = photo(dir.create_file("ref.png", std::string(20480, 'r'), 1e9), {800, 600});
    dupe = photo(dir.create_file("sub/dupe.png", std::string(10240, 'd'), 1e9 - 90), {640, 480});
    group.add_match({ref, dupe, 97});
    // The tests below depend on which of the two is the reference, so nothing runs if the group
    // chose otherwise.
    ASSERT_EQ(group.ref(), ref);
  }

  TempDir dir;
  std::shared_ptr<FakePhoto> ref, dupe;
  core::Group group;
};

TEST_F(PhotoDisplayInfo, ReferenceShowsItsOwnValuesAndTheDupeCount) {
  // Compared as a whole map, so an additional or absent column fails too. The size is in KB: 20480
  // / 1024 = 20.
  const DisplayInfo expected = {
      {"name", "ref.png"},
      {"folder_path", dir.path().str()},
      {"size", "20"},
      {"extension", "png"},
      {"dimensions", "800 x 600"},
      {"exif_timestamp", ""},
      {"mtime", tscommon::format_timestamp(1e9, false)},
      {"percentage", "97"},
      {"dupe_count", "1"},
  };
  EXPECT_EQ(ref->get_display_info(group, false), expected);
  EXPECT_EQ(ref->get_display_info(group, true), expected) << "delta changes nothing for the ref";
}

TEST_F(PhotoDisplayInfo, DeltaShowsADuplicatesDifferencesFromTheReference) {
  const DisplayInfo plain = dupe->get_display_info(group, false);
  EXPECT_EQ(plain.at("dimensions"), "640 x 480");
  EXPECT_EQ(plain.at("size"), "10");
  EXPECT_EQ(plain.at("dupe_count"), "---");
  EXPECT_EQ(plain.at("percentage"), "97");

  // Each delta is the duplicate's value minus the reference's: 640 - 800 = -160, 480 - 600 = -120,
  // 10 - 20 = -10 KB, and -90 seconds is -1.5 minutes.
  const DisplayInfo delta = dupe->get_display_info(group, true);
  EXPECT_EQ(delta.at("dimensions"), "-160 x -120");
  EXPECT_EQ(delta.at("size"), "-10");
  EXPECT_EQ(delta.at("mtime"), "-1.5 minutes");
  EXPECT_EQ(core::pe::delta_dimensions_value(*dupe, *ref),
            tscommon::SortValue(std::vector<tscommon::SortValue>{-160, -120}));
}

} // namespace
