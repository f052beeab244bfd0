#include "core/pe/jpeg_size.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

#include "support/temp_dir.h"
#include "tscommon/fd.h"

namespace {

using core::pe::Dimensions;
using testing_support::TempDir;

std::string u16(unsigned v) {
  return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
}

// A segment: its marker, its length (counting itself) and its payload.
std::string segment(unsigned code, const std::string& payload) {
  return std::string("\xFF") + static_cast<char>(code) +
         u16(static_cast<unsigned>(2 + payload.size())) + payload;
}

// A frame header of `width` × `height` with `components` components of 8 bits.
std::string frame(unsigned code, unsigned width, unsigned height, unsigned components = 3,
                  unsigned precision = 8) {
  std::string payload = std::string(1, static_cast<char>(precision)) + u16(height) + u16(width) +
                        static_cast<char>(components);
  for (unsigned c = 1; c <= components; ++c)
    payload += std::string{static_cast<char>(c), 0x11, 0};
  return segment(code, payload);
}

const std::string SOI = "\xFF\xD8";
const std::string APP0 = segment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
const std::string DQT = segment(0xDB, std::string(65, '\1'));
const std::string SOS = segment(0xDA, std::string("\3\1\0\2\x11\3\x11\0\x3F\0", 10)) + "\x12\x34";

std::optional<Dimensions> size_of(const std::string& bytes) {
  return core::pe::jpeg_frame_size(
      std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

TEST(JpegFrameSize, ReadsTheFrameHeaderOnlyWhereTheDecoderWouldAgree) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<Dimensions> size;
  };
  const std::string baseline = frame(0xC0, 400, 300);
  const Case cases[] = {
      {"baseline", SOI + APP0 + DQT + baseline + SOS, Dimensions{400, 300}},
      {"progressive, grey", SOI + frame(0xC2, 17, 1, 1) + SOS, Dimensions{17, 1}},
      {"extended, four components", SOI + frame(0xC1, 65500, 2, 4) + SOS, Dimensions{65500, 2}},
      {"fill bytes and a restart marker between segments",
       SOI + "\xFF\xFF\xFF" + APP0.substr(1) + "\xFF\xD3" + baseline + SOS, Dimensions{400, 300}},
      {"the first scan before any frame", SOI + SOS + baseline, std::nullopt},
      {"cut before the first scan", SOI + APP0 + baseline, std::nullopt},
      {"cut inside the frame header", SOI + baseline.substr(0, 7), std::nullopt},
      {"no start of image", APP0 + baseline + SOS, std::nullopt},
      {"a PNG", std::string("\x89PNG\r\n\x1a\n", 8) + baseline + SOS, std::nullopt},
      {"nothing", "", std::nullopt},
      {"height left to a later marker", SOI + frame(0xC0, 400, 0) + SOS, std::nullopt},
      {"no width", SOI + frame(0xC0, 0, 300) + SOS, std::nullopt},
      {"wider than the decoder accepts", SOI + frame(0xC0, 65501, 300) + SOS, std::nullopt},
      {"lossless", SOI + frame(0xC3, 400, 300) + SOS, std::nullopt},
      {"arithmetic coding", SOI + frame(0xC9, 400, 300) + SOS, std::nullopt},
      {"twelve bits", SOI + frame(0xC0, 400, 300, 3, 12) + SOS, std::nullopt},
      {"two components", SOI + frame(0xC0, 400, 300, 2) + SOS, std::nullopt},
      {"two frames", SOI + baseline + frame(0xC0, 200, 100) + SOS, std::nullopt},
      {"frame length disagreeing with its components",
       SOI + segment(0xC0, std::string("\x08\x01\x2C\x01\x90\x03", 6)) + SOS, std::nullopt},
      {"segment length below two", SOI + "\xFF\xE1\x00\x01" + baseline + SOS, std::nullopt},
      {"segment length past the end", SOI + "\xFF\xE1\xFF\xFF" + baseline + SOS, std::nullopt},
      {"a stray byte where a marker belongs", SOI + APP0 + std::string(1, '\0') + baseline + SOS,
       std::nullopt},
      {"end of image before the first scan", SOI + baseline + "\xFF\xD9" + SOS, std::nullopt},
      {"endless fill bytes", SOI + std::string(200, '\xFF'), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(size_of(c.bytes), c.size);
  }
}

TEST(JpegFrameSize, ReadsFilesWhoseHeadersGoOnPastTheFirstRead) {
  TempDir dir;
  // Two segments of nearly 64 KiB each, as a large EXIF block and a colour profile make.
  const std::string big = segment(0xE1, std::string(65000, 'x'));
  const std::string bytes = SOI + big + segment(0xE2, std::string(65000, 'y')) +
                            frame(0xC2, 4032, 3024) + SOS + std::string(100000, '\0');
  const auto open = [&](const std::string& name, const std::string& contents) {
    return tscommon::Fd(::open(dir.create_file(name, contents).str().c_str(), O_RDONLY));
  };
  const tscommon::Fd fd = open("large.jpg", bytes);
  ASSERT_GE(fd.get(), 0);
  EXPECT_EQ(core::pe::jpeg_frame_size(fd.get()), Dimensions(4032, 3024));
  EXPECT_EQ(::lseek(fd.get(), 0, SEEK_CUR), 0) << "positioned reads leave the file where it was";

  const tscommon::Fd cut = open("cut.jpg", bytes.substr(0, 2 * big.size()));
  EXPECT_EQ(core::pe::jpeg_frame_size(cut.get()), std::nullopt);
  const tscommon::Fd small = open("small.jpg", SOI + frame(0xC0, 8, 8) + SOS);
  EXPECT_EQ(core::pe::jpeg_frame_size(small.get()), Dimensions(8, 8));
}

} // namespace
