/*
 * Tests that byte strings survive the way to QString and back, whether or not they are valid
 * UTF-8. A byte that belongs to no valid sequence becomes the single unit 0xDC00 plus its value,
 * which the way back turns into that byte again. Surrogates that stand for no such byte become
 * U+FFFD instead. Paths use the same conversion, with a NUL refused.
 */
#include "qtlib/text_conversion.h"

#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

using qtlib::from_qstring;
using qtlib::to_qstring;

std::string hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    // char may be signed, and a negative value would index before the digits. The byte 0xe9 comes
    // out as "e9 ".
    const auto byte = static_cast<unsigned char>(c);
    out += digits[byte >> 4];
    out += digits[byte & 15];
    out += ' ';
  }
  return out;
}

// Takes raw UTF-16 units, so a test can build strings with unpaired surrogates; the length of the
// view also keeps an embedded NUL.
QString units(std::u16string_view text) {
  return QString::fromStdU16String(std::u16string(text));
}

// Compares in hex so that a failure prints legible text even for bytes that are not valid
// characters.
void expect_round_trip(const std::string& bytes) {
  EXPECT_EQ(hex(from_qstring(to_qstring(bytes))), hex(bytes));
}

TEST(TextConversion, ValidUtf8BecomesTheSameCharacters) {
  const std::string text = "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 z";
  EXPECT_EQ(to_qstring(text), QString::fromUtf8(text.c_str()));
  EXPECT_EQ(from_qstring(QStringLiteral(u"café € 😀 z")), text);
}

TEST(TextConversion, EveryByteAndEveryPairOfBytesRoundTrips) {
  std::string bytes(2, '\0');
  for (int first = 0; first < 256; ++first) {
    expect_round_trip(std::string(1, static_cast<char>(first)));
    bytes[0] = static_cast<char>(first);
    for (int second = 0; second < 256; ++second) {
      bytes[1] = static_cast<char>(second);
      // Compared directly, with the hex text built only for a failure, because this runs 65536
      // times. FAIL() leaves the test at the first loss.
      if (from_qstring(to_qstring(bytes)) != bytes)
        FAIL() << "lost: " << hex(bytes);
    }
  }
}

TEST(TextConversion, MalformedSequencesRoundTripByteForByte) {
  const std::string cases[] = {
      "\xc0\x80",         // overlong NUL
      "\xe0\x80\xaf",     // overlong "/"
      "\xed\xa0\x80",     // an encoded high surrogate
      "\xed\xb2\x80",     // an encoded low surrogate: must not pass for an escape
      "\xf4\x90\x80\x80", // past U+10FFFF
      "\xe2\x82",         // truncated at the end
      "a\xe2\x82"
      "b",                  // truncated in the middle
      "\xf0\x9f\x98",       // truncated four-byte sequence
      "\x80\xbf\xfe\xff",   // lone continuation bytes and bytes never used
      "name-\xe9t\xe9.txt", // Latin-1 file name
  };
  for (const auto& bytes : cases) {
    SCOPED_TRACE(hex(bytes));
    expect_round_trip(bytes);
    // Only the bad bytes are escaped; what is valid stays readable.
    const QString shown = to_qstring(bytes);
    for (QChar c : shown) {
      // None of the cases holds a valid four-byte sequence, which would give a proper surrogate
      // pair, so each surrogate found here has to be an escaped byte.
      if (c.isSurrogate()) {
        EXPECT_TRUE(c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF);
      }
    }
  }
  EXPECT_EQ(to_qstring("a\xe9z"), units(u"a\xDCE9z"));
}

TEST(TextConversion, RandomByteStringsRoundTrip) {
  // The fixed seed repeats the same strings on each run, so a failure can be reproduced. Lengths
  // start at 0, which allows for the empty string.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 40);
  for (int i = 0; i < 20000; ++i) {
    std::string bytes(static_cast<size_t>(length(random)), '\0');
    for (char& c : bytes)
      c = static_cast<char>(byte(random));
    if (from_qstring(to_qstring(bytes)) != bytes)
      FAIL() << "lost: " << hex(bytes);
  }
}

TEST(TextConversion, SurrogatesThatSpellNoByteBecomeReplacementCharacters) {
  EXPECT_EQ(from_qstring(units(u"a\xD800z")), "a\xef\xbf\xbdz");
  // 0xDC41 would spell the byte 0x41, a plain "A". ASCII bytes are never escaped, so it is not
  // taken for one.
  EXPECT_EQ(from_qstring(units(u"a\xDC41z")), "a\xef\xbf\xbdz");
}

TEST(TextConversion, PathsKeepTheirBytes) {
  const tscommon::Path path("/music/caf\xe9/\xc3\xa9t\xc3\xa9.mp3");
  EXPECT_EQ(qtlib::qstring_to_path(qtlib::path_to_qstring(path)), path);
  EXPECT_EQ(qtlib::path_to_qstring(tscommon::Path("/a/b")), QStringLiteral("/a/b"));
  // The explicit length of 4 keeps the NUL and the "b" after it; without it the text would end at
  // "/a".
  EXPECT_THROW(qtlib::qstring_to_path(units(std::u16string_view(u"/a\0b", 4))),
               std::invalid_argument);
}

} // namespace
