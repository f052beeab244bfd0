/*
 * Parses and formats small pieces of text without consulting the process locale. Numbers go
 * through from_chars and to_chars, and blanks are a fixed set, so results stay the same when the
 * language changes. The functions keep no state; pluralize builds on format_fixed so that the word
 * agrees with the digits shown.
 */
#include "tscommon/util.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace tscommon {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The result is a view into the caller's text, empty when it holds nothing but blanks.
std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back()))
    text.remove_suffix(1);
  return text;
}

bool in_range(unsigned char c, unsigned char low, unsigned char high) {
  return c >= low && c <= high;
}

} // namespace

// " +12 " is trimmed to "+12", loses its plus and gives 12.
std::optional<std::int64_t> parse_whole_number(std::string_view text) {
  text = trim(text);
  // from_chars takes a minus sign but no plus sign; "+-1" must stay refused.
  if (text.starts_with('+') && !text.substr(1).starts_with('-'))
    text.remove_prefix(1);
  std::int64_t result = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, result);
  // Stopping short of the end refuses "12a", which from_chars alone would read as 12.
  if (ec != std::errc() || ptr != end || text.empty())
    return std::nullopt;
  return result;
}

std::size_t utf8_sequence_length(std::string_view text, std::size_t pos) {
  if (pos >= text.size())
    return 0;
  // Reads past the end give 0, which lies outside every continuation range, so a truncated
  // sequence fails the checks below without a test of its own.
  const auto at = [&](size_t i) -> unsigned char {
    return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0;
  };
  const unsigned char lead = at(0);
  if (lead < 0x80)
    return 1;
  // The second byte's range depends on the lead byte: it excludes overlong forms, surrogates and
  // code points above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  size_t length = 0;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms.
  if (in_range(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (in_range(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0)
      low = 0xA0;
    else if (lead == 0xED)
      high = 0x9F;
  } else if (in_range(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0)
      low = 0x90;
    else if (lead == 0xF4)
      high = 0x8F;
  } else {
    return 0;
  }
  // Only the second byte has a narrowed range: E0 80 80 fails here as overlong, ED A0 80 as a
  // surrogate. E2 82 AC passes and gives 3.
  if (!in_range(at(1), low, high))
    return 0;
  for (size_t i = 2; i < length; ++i) {
    if (!in_range(at(i), 0x80, 0xBF))
      return 0;
  }
  return length;
}

std::string_view rem_file_ext(std::string_view name) {
  const size_t dot = name.rfind('.');
  // "a.tar.gz" gives "a.tar", and ".profile" gives an empty view.
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::string format_fixed(double value, int decimals) {
  decimals = std::clamp(decimals, 0, 100);
  // Enough for the 309 integer digits of the largest double, a sign, a point and the decimals.
  std::array<char, 420> buffer;
  auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                 std::chars_format::fixed, decimals);
  if (ec != std::errc())
    return {};
  // to_chars writes no terminating zero, so the length comes from ptr.
  return std::string(buffer.data(), ptr);
}

std::string pluralize(double number, std::string_view word, int decimals,
                      std::optional<std::string_view> plural_word) {
  const std::string shown = format_fixed(number, decimals);
  // The plural follows the number as shown: 1.04 with one decimal is "1.0 minute".
  double rounded = number;
  // Reads the shown digits back: 1.6 without decimals is shown as "2" and takes the plural. Zero
  // and negative numbers keep the singular.
  std::from_chars(shown.data(), shown.data() + shown.size(), rounded);
  std::string out = shown + " ";
  if (rounded > 1) {
    if (plural_word)
      out += *plural_word;
    else
      out.append(word).append("s");
  } else {
    out += word;
  }
  return out;
}

// One pass over the format; inserted values are not scanned again, so a "%s" inside a value stays.
// Values left over are dropped.
std::string fill_format(std::string_view format, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(format.size());
  auto value = values.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char next = i + 1 < format.size() ? format[i + 1] : '\0';
    // Tested first, so "%%d" gives "%d" and uses up no value.
    if (format[i] == '%' && next == '%') {
      out += '%';
      ++i;
    } else if (format[i] == '%' && (next == 'd' || next == 's') && value != values.end()) {
      out += *value++;
      ++i;
    } else if (format[i] == '{' && next == '}' && value != values.end()) {
      out += *value++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

} // namespace tscommon
