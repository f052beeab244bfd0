#include "cli/escape.h"

#include <cstdio>

namespace cli {
namespace {

bool is_continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

void append_hex_escape(std::string& out, const char* format, unsigned char byte) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, format, byte);
  out += escaped;
}

// The two-character escape that JSON and C share for a backslash, line feed, carriage return or
// tab; null for any other byte.
const char* short_escape(unsigned char c) {
  switch (c) {
  case '\\':
    return "\\\\";
  case '\n':
    return "\\n";
  case '\r':
    return "\\r";
  case '\t':
    return "\\t";
  default:
    return nullptr;
  }
}

bool is_plain_json(unsigned char c) {
  return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

} // namespace

std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80)
    return 1;
  std::size_t length = 0;
  // The bounds of the second byte exclude overlong forms, surrogates and code points past
  // U+10FFFF in one test (RFC 3629, section 4).
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0)
      low = 0xA0;
    if (lead == 0xED)
      high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0)
      low = 0x90;
    if (lead == 0xF4)
      high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - at < length || byte(1) < low || byte(1) > high)
    return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!is_continuation(byte(i)))
      return 0;
  }
  return length;
}

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    // Printable ASCII but the quote and the backslash stands for itself: a run at a time.
    const std::size_t run = i;
    while (i < text.size() && is_plain_json(static_cast<unsigned char>(text[i])))
      ++i;
    out.append(text.substr(run, i - run));
    if (i == text.size())
      break;
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = utf8_sequence_length(text, i);
    if (length == 0) {
      append_hex_escape(out, "\\udc%02x", c);
      ++i;
      continue;
    }
    if (length > 1) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    ++i;
    if (c == '"')
      out += "\\\"";
    else if (const char* escape = short_escape(c))
      out += escape;
    else if (c < 0x20)
      append_hex_escape(out, "\\u%04x", c);
    else
      out += static_cast<char>(c);
  }
  out += '"';
}

std::string terminal_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = utf8_sequence_length(text, i);
    // U+0080 to U+009F are control characters too (CSI among them): written as their bytes.
    const bool c1_control =
        length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (length > 1 && !c1_control) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    if (length == 0 || c1_control) {
      for (std::size_t end = i + (c1_control ? 2 : 1); i < end; ++i)
        append_hex_escape(out, "\\x%02x", static_cast<unsigned char>(text[i]));
      continue;
    }
    ++i;
    if (const char* escape = short_escape(c))
      out += escape;
    else if (c < 0x20 || c == 0x7F)
      append_hex_escape(out, "\\x%02x", c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

} // namespace cli
