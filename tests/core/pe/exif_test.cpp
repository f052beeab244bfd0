/*
 * Checks that the EXIF reader turns JPEG bytes into the right named fields, and that it fails
 * cleanly on files without usable EXIF data. A small builder assembles TIFF data byte by byte,
 * helpers wrap it in JPEG segments, and a table pairs each resulting file with the fields it must
 * give. Values and sub-directories have to be appended before the directory that refers to them,
 * because their offsets are only known once they are in place. Further tests cover failures, tag
 * names, JPEG files on disk, and agreement between the buffer and open-file readers.
 */
#include "core/pe/exif.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

#include "core/pe/exif_tags.h"
#include "support/temp_dir.h"
#include "tscommon/fd.h"

namespace {

using core::pe::ExifError;
using core::pe::ExifFields;
using core::pe::ExifValue;
using core::pe::Fraction;
using Numbers = std::vector<std::int64_t>;
using Fractions = std::vector<Fraction>;

// The macro must expand to a string literal, because the two adjacent literals are joined at
// compile time.
const std::string FIXTURES = FENNIKIN_TEST_DATA "/pictures";

// TIFF data built by hand: values first, then directories that point at them; the first
// directory's offset is set last.
class Tiff {
public:
  explicit Tiff(bool little) : little_(little) {
    bytes_ = little ? "II" : "MM";
    // The header is 8 bytes: the byte order mark, the number 42 in that order, and a zero offset
    // in bytes 4 to 7 that first() overwrites. The first thing appended therefore lands at offset
    // 8.
    bytes_ += u16(42) + u32(0);
  }

  std::string u16(std::uint32_t v) const { return number(v, 2); }
  std::string u32(std::uint32_t v) const { return number(v, 4); }

  // Appends raw bytes; answers their offset.
  std::uint32_t append(std::string_view bytes) {
    const auto offset = static_cast<std::uint32_t>(bytes_.size());
    bytes_ += bytes;
    return offset;
  }
  // One directory entry; `value` is the 4-byte value field (inline values or an offset).
  std::string entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                    std::string value) const {
    // Inline values sit at the left of the field in both byte orders, so padding goes on the
    // right: "N" becomes N and three zeros, and "Sub" with count 4 gains its terminator here.
    // Anything longer than 4 bytes would be cut, so it has to go through append() and be passed as
    // an offset.
    value.resize(4, '\0');
    return u16(tag) + u16(type) + u32(count) + value;
  }
  // Integer arguments, including a plain 0 or 8, choose this overload and are written in the
  // builder's byte order; passing t.u32(x) to the other overload gives the same bytes.
  std::string entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                    std::uint32_t offset) const {
    return entry(tag, type, count, u32(offset));
  }
  std::uint32_t directory(const std::vector<std::string>& entries) {
    // A directory is a 16-bit entry count, 12 bytes per entry and a 32-bit link to the next
    // directory. The link is always 0 here, so further directories are reachable only through
    // pointer entries. One entry takes 2 + 12 + 4 = 18 bytes.
    std::string dir = u16(static_cast<std::uint32_t>(entries.size()));
    for (const auto& e : entries)
      dir += e;
    return append(dir + u32(0));
  }
  Tiff& first(std::uint32_t offset) {
    // Replaces exactly the four placeholder bytes, so offsets handed out earlier stay valid.
    // Returning the builder lets a caller go straight on to bytes().
    bytes_.replace(4, 4, u32(offset));
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

private:
  // Emits the low `length` bytes of v, least significant first for little-endian. For 0x0102 and
  // length 2 the shifts are 0 then 8, giving 02 01; in big-endian they are 8 then 0, giving 01 02.
  std::string number(std::uint32_t v, int length) const {
    std::string out;
    for (int i = 0; i < length; ++i) {
      const int shift = little_ ? 8 * i : 8 * (length - 1 - i);
      out += static_cast<char>((v >> shift) & 0xFF);
    }
    return out;
  }

  bool little_;
  std::string bytes_;
};

// JPEG segment lengths are big-endian whatever the byte order of the TIFF data inside. Only the
// low 16 bits are kept, so a size above 65535 would wrap silently.
std::string be16(std::size_t v) {
  return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}

// The explicit size keeps the two zero bytes, which a plain literal conversion would drop.
const std::string EXIF_ID("Exif\0\0", 6);

// A JPEG that starts with its EXIF segment.
std::string app1_first(const std::string& tiff) {
  // The length counts itself (2 bytes) and the identifier (6 bytes) but not the marker, hence the
  // 8. "Exif" starts at file position 6 and the TIFF data at 12.
  return "\xFF\xD8\xFF\xE1" + be16(tiff.size() + 8) + EXIF_ID + tiff;
}

// A JPEG whose JFIF segment (padded with `padding` bytes) comes before the EXIF segment.
std::string jfif_first(const std::string& tiff, std::size_t padding = 0) {
  std::string jfif = std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14) + std::string(padding, '\0');
  // Before "Exif" come 2 bytes of image start, 2 + 2 of JFIF marker and length, 14 of JFIF
  // payload, the padding, and 2 + 2 of EXIF marker and length. That makes 24 plus the padding, so
  // a test that wants the identifier at position p passes p - 24.
  return "\xFF\xD8\xFF\xE0" + be16(jfif.size() + 2) + jfif + "\xFF\xE1" + be16(tiff.size() + 8) +
         EXIF_ID + tiff;
}

ExifFields read(const std::string& file) {
  return core::pe::get_fields(
      std::span(reinterpret_cast<const unsigned char*>(file.data()), file.size()));
}

// Orientation 6 in the primary directory, in either byte order.
std::string orientation_tiff(bool little) {
  // The value 6 fits in the entry itself, so nothing is appended before the directory. The result
  // is returned as a copy, since bytes() refers into the local builder.
  Tiff t(little);
  return t.first(t.directory({t.entry(274, 3, 1, t.u16(6))})).bytes();
}

const ExifValue ORIENTATION_6 = Numbers{6};

struct Case {
  const char* name;
  std::string file;
  // Expected keys and values; a key mapped to nothing must be absent.
  std::vector<std::pair<std::string, std::optional<ExifValue>>> expected;
  // Set where the total number of fields matters too, which catches extra fields that `expected`
  // does not name.
  std::optional<std::size_t> field_count = std::nullopt;
};

std::vector<Case> cases() {
  std::vector<Case> all;
  all.push_back({"EXIF segment first, little-endian",
                 app1_first(orientation_tiff(true)),
                 {{"Orientation", ORIENTATION_6}},
                 1});
  all.push_back({"EXIF segment first, big-endian",
                 app1_first(orientation_tiff(false)),
                 {{"Orientation", ORIENTATION_6}},
                 1});
  // Here "Exif" is at position 24 instead of 6, so a reader that looks only at the first segment
  // would miss it.
  all.push_back({"JFIF segment first: found by the search",
                 jfif_first(orientation_tiff(false)),
                 {{"Orientation", ORIENTATION_6}}});
  // "Exif" at file position 4104: its last byte is byte 4107, the last one searched.
  all.push_back({"identifier ending on the last searched byte",
                 jfif_first(orientation_tiff(true), 4104 - 24),
                 {{"Orientation", ORIENTATION_6}}});
  {
    Tiff t(true);
    const auto date = t.append(std::string("2021:05:04 10:11:12\0", 20));
    const auto make = t.append(std::string("Prim\xE9re\0", 8));
    // Make (271) appears in both directories, as "Sub" here and as the longer text in the primary
    // one, which must win. The date is 19 characters plus its terminator, and the terminator is
    // not part of the expected value. The byte E9 is Latin-1 and comes out as the UTF-8 pair C3
    // A9.
    const auto exif = t.directory({t.entry(36867, 2, 20, date), t.entry(271, 2, 4, "Sub")});
    const auto primary = t.directory({t.entry(271, 2, 8, make), t.entry(34665, 4, 1, t.u32(exif))});
    all.push_back({"EXIF sub-directory: DateTimeOriginal of 20 bytes, primary wins, Latin-1",
                   app1_first(t.first(primary).bytes()),
                   {{"DateTimeOriginal", "2021:05:04 10:11:12"},
                    {"Make", "Prim\xC3\xA9re"},
                    {"ExifIFDPointer", std::nullopt}},
                   2});
  }
  {
    Tiff t(false);
    const auto latitude =
        t.append(t.u32(48) + t.u32(1) + t.u32(51) + t.u32(1) + t.u32(2988) + t.u32(100));
    // Each fraction is two 32-bit numbers, so three take 24 bytes and must be stored by offset,
    // while "N" fits inline. GPS tags are reported by number, and the pointer entry itself must
    // not show up as a field.
    const auto gps = t.directory({t.entry(2, 5, 3, latitude), t.entry(1, 2, 2, "N")});
    const auto primary = t.directory({t.entry(34853, 4, 1, t.u32(gps))});
    all.push_back({"GPS directory: latitude under 0x0002 as three fractions",
                   app1_first(t.first(primary).bytes()),
                   {{"0x0002", Fractions{{48, 1}, {51, 1}, {2988, 100}}},
                    {"0x0001", "N"},
                    {"GPSInfoIFDPointer", std::nullopt}},
                   2});
  }
  {
    Tiff t(true);
    // The chain is built from its far end: the primary directory points to the EXIF one, which
    // points to this one. Tag 1 is also used by the GPS directory, and both are reported under the
    // key 0x0001.
    const auto interop = t.directory({t.entry(1, 2, 4, "R98")});
    const auto exif = t.directory({t.entry(40965, 4, 1, t.u32(interop))});
    const auto primary = t.directory({t.entry(34665, 4, 1, t.u32(exif))});
    all.push_back({"interoperability directory through the EXIF directory",
                   app1_first(t.first(primary).bytes()),
                   {{"0x0001", "R98"}, {"InteroperabilityIFDPointer", std::nullopt}},
                   1});
  }
  {
    Tiff t(true);
    // The valid "abc" entry comes before the oversized one, so the case also proves that fields
    // already decoded from a directory are dropped with it.
    const auto exif = t.directory({t.entry(36867, 2, 4, "abc"), t.entry(37500, 7, 70000, 0)});
    const auto primary =
        t.directory({t.entry(274, 3, 1, t.u16(6)), t.entry(34665, 4, 1, t.u32(exif))});
    all.push_back({"a count above 65535 empties its directory, not the others",
                   app1_first(t.first(primary).bytes()),
                   {{"Orientation", ORIENTATION_6}, {"DateTimeOriginal", std::nullopt}},
                   1});
  }
  {
    Tiff t(true);
    // The entry after the two float types must still be decoded, so skipping one may not end the
    // walk. Tag 275 is not in the expected list; the field count of 1 is what shows it is absent.
    const auto primary = t.directory({t.entry(282, 11, 1, t.u32(0)), t.entry(283, 12, 1, 8),
                                      t.entry(274, 3, 1, t.u16(1)), t.entry(275, 0, 1, "")});
    all.push_back({"float types and type 0 are skipped",
                   app1_first(t.first(primary).bytes()),
                   {{"Orientation", Numbers{1}}, {"XResolution", std::nullopt}},
                   1});
  }
  {
    Tiff t(false);
    // Read as signed, 0xFFFFFFFF is -1, so this fraction is -1/2. The same bits under the unsigned
    // LONG type of tag 1006 must stay 4294967295, which is why values need 64 bits.
    const auto srational = t.append(t.u32(0xFFFFFFFF) + t.u32(2));
    const auto primary = t.directory({
        t.entry(1000, 8, 2, t.u16(0xFFFF) + t.u16(7)),       // SSHORT
        t.entry(1001, 6, 2, "\x80\x7F"),                     // SBYTE
        t.entry(1002, 9, 1, t.u32(0x80000000)),              // SLONG
        t.entry(1003, 10, 1, srational),                     // SRATIONAL
        t.entry(1004, 7, 3, std::string("\xFF\x00\x01", 3)), // UNDEFINED: a number per byte
        t.entry(1005, 1, 1, "\xFF"),                         // BYTE
        t.entry(1006, 4, 1, t.u32(0xFFFFFFFF)),              // LONG
        t.entry(1007, 3, 2, t.u16(1) + t.u16(2)),            // two SHORTs inline
    });
    all.push_back({"signed and unsigned types; unknown tags in hexadecimal",
                   app1_first(t.first(primary).bytes()),
                   {{"0x03E8", Numbers{-1, 7}},
                    {"0x03E9", Numbers{-128, 127}},
                    {"0x03EA", Numbers{-2147483648LL}},
                    {"0x03EB", Fractions{{-1, 2}}},
                    {"0x03EC", Numbers{255, 0, 1}},
                    {"0x03ED", Numbers{255}},
                    {"0x03EE", Numbers{4294967295LL}},
                    {"0x03EF", Numbers{1, 2}}}});
  }
  {
    Tiff t(false);
    // Three SHORTs at an offset where only three bytes remain: 0x0102, then the lone 0x03, then
    // nothing at all; a text wholly past the end is empty.
    auto primary = t.directory({t.entry(1000, 3, 3, 0), t.entry(1001, 2, 10, 100000)});
    std::string bytes = t.first(primary).bytes();
    const auto tail = static_cast<std::uint32_t>(bytes.size());
    // The tail offset is known only after the directory is built, so the value field of the first
    // entry is patched in place. It lies past the 2-byte entry count and the 8 bytes of tag, type
    // and count: 8 + 2 + 8 = 18.
    bytes.replace(primary + 2 + 8, 4, t.u32(tail));
    bytes += "\x01\x02\x03";
    all.push_back({"values past the end read as what is there, then 0",
                   app1_first(bytes),
                   {{"0x03E8", Numbers{0x0102, 0x03, 0}}, {"0x03E9", ""}}});
  }
  {
    Tiff t(true);
    // The EXIF pointer leads back to the primary directory, the interoperability pointer to the
    // EXIF one itself: each directory is walked once.
    const auto primary_at = static_cast<std::uint32_t>(t.bytes().size());
    // The offset taken above equals the one directory() will return, because nothing is appended
    // in between. Both pointer entries, 34665 and 34853, therefore lead to the directory that
    // holds them, and a reader that did not remember visited offsets would loop.
    const auto primary =
        t.directory({t.entry(274, 3, 1, t.u16(8)), t.entry(34665, 4, 1, t.u32(primary_at)),
                     t.entry(34853, 4, 1, t.u32(primary_at))});
    all.push_back({"directories pointing back are not walked again",
                   app1_first(t.first(primary).bytes()),
                   {{"Orientation", Numbers{8}}, {"ExifIFDPointer", std::nullopt}},
                   1});
  }
  {
    Tiff t(true);
    const auto primary = t.directory({t.entry(274, 3, 1, t.u16(6))});
    t.first(primary);
    // A segment length below 8: the TIFF data is the rest of the file.
    std::string file = "\xFF\xD8\xFF\xE1" + be16(3) + EXIF_ID + t.bytes();
    all.push_back(
        {"segment length below 8 reads the rest", file, {{"Orientation", ORIENTATION_6}}});
  }
  {
    Tiff t(true);
    const auto primary = t.directory({t.entry(274, 3, 1, t.u16(6))});
    std::string tiff = t.first(primary).bytes();
    // A length that cuts the directory in the middle of its only entry: the value is gone.
    std::string file = "\xFF\xD8\xFF\xE1" + be16(8 + primary + 2 + 6) + EXIF_ID + tiff;
    // The segment leaves 16 bytes of TIFF data: the 8-byte header, the entry count, and the tag,
    // type and first half of the value count. In little-endian order that half holds the 1, so one
    // value is still expected, and it reads as 0.
    all.push_back({"segment length cutting the entry", file, {{"Orientation", Numbers{0}}}});
  }
  {
    // 40 distinct tags each claiming 65535 values past the end of the data: the reader stops
    // decoding at 65536 values instead of allocating gigabytes.
    Tiff t(true);
    std::vector<std::string> entries;
    for (std::uint16_t tag = 1; tag <= 40; ++tag)
      entries.push_back(t.entry(static_cast<std::uint16_t>(1000 + tag), 7, 65535, 0x7FFFFFFF));
    // 65535 is still an accepted count for one entry, so it is the limit on the total that
    // applies: only the first tag, 1001 or 0x03E9, is kept. The parentheses in Numbers(65535, 0)
    // matter, since braces would make a list of two numbers.
    all.push_back({"absurd counts past the end stay bounded",
                   app1_first(t.first(t.directory(entries)).bytes()),
                   {{"0x03E9", Numbers(65535, 0)}},
                   1});
  }
  return all;
}

TEST(ExifReader, ReadsTheCasesOfTheTable) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    ExifFields fields;
    ASSERT_NO_THROW(fields = read(c.file));
    for (const auto& [key, value] : c.expected) {
      if (!value) {
        EXPECT_FALSE(fields.contains(key)) << key;
        continue;
      }
      // Stops the whole test when a key is missing, because the lookup on the next line needs it.
      // A wrong value only marks the case as failed and lets the others run.
      ASSERT_TRUE(fields.contains(key)) << key;
      EXPECT_TRUE(fields.at(key) == *value) << key;
    }
    if (c.field_count) {
      EXPECT_EQ(fields.size(), *c.field_count);
    }
  }
}

TEST(ExifReader, FailsOnFilesWithoutReadableExif) {
  const std::string bad_order = "\xFF\xD8\xFF\xE1" + be16(20) + EXIF_ID + "XX*\0\x08\0\0\0";
  struct Failure {
    const char* name;
    std::string file;
    const char* message; // null: any message
  };
  const Failure failures[] = {
      {"empty file", "", "Not an Exif file"},
      {"no identifier", std::string(5000, 'x'), "Not an Exif file"},
      {"identifier crossing the end of the searched bytes",
       jfif_first(orientation_tiff(true), 4105 - 24), "Not an Exif file"},
      {"identifier too near the start for its header",
       "\xFF\xD8\xFF\xE0" + std::string(8, 'j') +
           "\xFF\xE1\x00\x10"
           "Exif",
       nullptr},
      {"byte order neither I nor M", bad_order, nullptr},
      {"no TIFF data at all", "\xFF\xD8\xFF\xE1" + be16(8) + EXIF_ID, nullptr},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    try {
      // Only ExifError is handled below, so any other exception type fails the test. A null
      // message means that just the type is checked.
      read(f.file);
      ADD_FAILURE() << "no error";
    } catch (const ExifError& e) {
      if (f.message) {
        EXPECT_STREQ(e.what(), f.message);
      }
    }
  }
}

TEST(ExifReader, TagNamesComeFromTheTableOrInHexadecimal) {
  EXPECT_EQ(core::pe::exif_tag_name(274), "Orientation");
  EXPECT_EQ(core::pe::exif_tag_name(33432), "Copyright");
  EXPECT_EQ(core::pe::exif_tag_name(42016), "ImageUniqueID");
  // Tags without a name give four upper-case hexadecimal digits, padded with zeros; the field keys
  // in the table above rely on this form.
  EXPECT_EQ(core::pe::exif_tag_name(2), "0x0002");
  EXPECT_EQ(core::pe::exif_tag_name(0xABCD), "0xABCD");
}

// Real JPEG files written by exiftool, read through an open file.
TEST(ExifReader, ReadsJpegFilesWrittenByATagEditor) {
  const ExifFields le = core::pe::get_fields(tscommon::Path(FIXTURES + "/jfif_then_exif_le.jpg"));
  EXPECT_TRUE(le.at("Orientation") == ExifValue(Numbers{6}));
  EXPECT_TRUE(le.at("DateTimeOriginal") == ExifValue("2021:05:04 10:11:12"));
  EXPECT_TRUE(le.at("Make") == ExifValue("Tarnwick"));
  ASSERT_TRUE(std::holds_alternative<Fractions>(le.at("0x0002")));
  EXPECT_EQ(std::get<Fractions>(le.at("0x0002")).size(), 3u);
  EXPECT_TRUE(le.at("0x0001") == ExifValue("N"));

  const ExifFields be = core::pe::get_fields(tscommon::Path(FIXTURES + "/exif_first_be.jpg"));
  EXPECT_TRUE(be.at("Orientation") == ExifValue(Numbers{3}));
  EXPECT_TRUE(be.at("DateTimeOriginal") == ExifValue("1999:12:31 23:59:59"));
  // The interoperability directory is read through the EXIF one.
  EXPECT_TRUE(be.at("0x0001") == ExifValue("R98"));

  // A file that opens but holds no EXIF data and a file that cannot be opened are reported through
  // different exception types, so callers can tell them apart.
  EXPECT_THROW(core::pe::get_fields(tscommon::Path(FIXTURES + "/no_exif.jpg")), ExifError);
  EXPECT_THROW(core::pe::get_fields(tscommon::Path(FIXTURES + "/missing.jpg")), std::system_error);
}

// The open-file reader gives what the buffer reader gives, also when the TIFF data is the rest
// of the file, and leaves the file's position alone.
TEST(ExifReader, OpenFileAndBufferAgree) {
  testing_support::TempDir dir;
  Tiff t(false);
  // Tag 1000 asks for three LONGs at offset 0, so its value is the TIFF data's own first 12 bytes:
  // the header and the start of the directory. Both readers must count offsets from the TIFF data
  // and not from the file.
  const auto primary = t.directory({t.entry(274, 3, 1, t.u16(6)), t.entry(1000, 4, 3, 0)});
  std::string tiff = t.first(primary).bytes();
  const std::string files[] = {app1_first(tiff), jfif_first(tiff, 100),
                               "\xFF\xD8\xFF\xE1" + be16(0) + EXIF_ID + tiff +
                                   std::string(100000, '\x01')};
  for (const std::string& file : files) {
    const auto path = dir.create_file("f.jpg", file);
    tscommon::Fd fd(::open(path.str().c_str(), O_RDONLY));
    ASSERT_GE(fd.get(), 0);
    // A position other than 0 is used because a reader that rewound the file to its start would
    // otherwise go unnoticed.
    ASSERT_EQ(::lseek(fd.get(), 7, SEEK_SET), 7);
    EXPECT_TRUE(core::pe::get_fields(fd.get()) == read(file));
    EXPECT_EQ(::lseek(fd.get(), 0, SEEK_CUR), 7);
  }
}

} // namespace
