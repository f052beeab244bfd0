/*
 * Carries byte strings into UTF-16 and back without losing a byte. to_qstring takes ASCII
 * directly, asks decode_sequence about the rest and escapes one byte whenever the answer is length
 * 0. from_qstring reverses this, joining surrogate pairs before it looks for escapes. The path
 * functions build on these two, except path_to_url, which parses an already encoded address.
 */
#include "qtlib/text_conversion.h"

#include "tscommon/file_url.h"

#include <QByteArray>

#include <cstdint>

namespace qtlib {
namespace {

// The whole byte is added to this base: 0xE9 becomes 0xDCE9, and subtracting the base gives 0xE9
// back.
constexpr char16_t ESCAPE_BASE = 0xDC00;
constexpr char16_t ESCAPE_FIRST = 0xDC80;
constexpr char16_t ESCAPE_LAST = 0xDCFF;

bool is_continuation(std::uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// The code point of the well-formed UTF-8 sequence at `pos` and its length, or a length of 0 when
// the bytes there are not one. Overlong forms, encoded surrogates and values past U+10FFFF are not
// well-formed: accepting them would re-encode them differently and break the round trip.
std::pair<char32_t, size_t> decode_sequence(std::string_view text, size_t pos) {
  auto byte = [&](size_t i) { return static_cast<std::uint8_t>(text[pos + i]); };
  const std::uint8_t lead = byte(0);
  size_t length = 0;
  // Some leads narrow the range of the second byte: 0xE0 and 0xF0 raise the lower bound against
  // overlong forms, 0xED stops short of the surrogates and 0xF4 at U+10FFFF.
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0)
      low = 0xA0;
    else if (lead == 0xED)
      high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0)
      low = 0x90;
    else if (lead == 0xF4)
      high = 0x8F;
  } else {
    return {0, 0};
  }
  // The length is tested first, so that a sequence cut off by the end of the text is never read
  // past it.
  if (pos + length > text.size() || byte(1) < low || byte(1) > high)
    return {0, 0};
  // The mask strips the length marker: for E2 82 AC it is 0x0F, leaving 2, and the loop then gives
  // 0x82 and 0x20AC.
  char32_t code = lead & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) {
    if (!is_continuation(byte(i)))
      return {0, 0};
    code = (code << 6) | (byte(i) & 0x3F);
  }
  return {code, length};
}

void append_utf8(std::string& out, char32_t code) {
  auto put = [&](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | (code >> 6));
    put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | (code >> 12));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | (code >> 18));
    put(0x80 | ((code >> 12) & 0x3F));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  }
}

} // namespace

QString to_qstring(std::string_view text) {
  std::u16string out;
  // UTF-16 never needs more units than the input has bytes, so this one reservation is enough.
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<std::uint8_t>(text[pos]);
    if (byte < 0x80) {
      out.push_back(byte);
      ++pos;
      continue;
    }
    auto [code, length] = decode_sequence(text, pos);
    if (length == 0) {
      out.push_back(static_cast<char16_t>(ESCAPE_BASE + byte));
      // Just one byte is given up, so a well-formed sequence right after a broken lead is still
      // decoded.
      ++pos;
      continue;
    }
    if (code < 0x10000) {
      out.push_back(static_cast<char16_t>(code));
    } else {
      out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    }
    pos += length;
  }
  return QString::fromStdU16String(out);
}

std::string from_qstring(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  const QChar* units = text.constData();
  const auto count = static_cast<size_t>(text.size());
  for (size_t i = 0; i < count; ++i) {
    const char16_t unit = units[i].unicode();
    // Pairs must be tested before escapes, because a pair's low half can fall in the escape range:
    // U+1F480 is D83D DC80.
    if (QChar::isHighSurrogate(unit) && i + 1 < count && units[i + 1].isLowSurrogate()) {
      append_utf8(out, QChar::surrogateToUcs4(unit, units[i + 1].unicode()));
      ++i;
    } else if (unit >= ESCAPE_FIRST && unit <= ESCAPE_LAST) {
      out.push_back(static_cast<char>(unit - ESCAPE_BASE));
    } else if (QChar::isSurrogate(unit)) {
      append_utf8(out, 0xFFFD);
    } else {
      append_utf8(out, unit);
    }
  }
  return out;
}

QString path_to_qstring(const tscommon::Path& path) {
  return to_qstring(path.str());
}

tscommon::Path qstring_to_path(const QString& text) {
  return tscommon::Path(from_qstring(text));
}

QUrl path_to_url(const tscommon::Path& path) {
  return QUrl::fromEncoded(QByteArray::fromStdString(tscommon::local_file_url(path)),
                           QUrl::StrictMode);
}

} // namespace qtlib
