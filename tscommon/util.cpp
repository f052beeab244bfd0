/*
 * Parses, splits, rewrites and formats short texts, keeping no state between calls. Number parsing
 * answers with the caller's default instead of throwing. Text is walked by UTF-8 character, and a
 * byte that starts no valid sequence counts as a character of its own, so malformed input passes
 * through. The multi_replace overloads differ only in the pairs they build and share one
 * replacement routine, while pluralize picks its word from the number as format_fixed wrote it.
 */
#include "tscommon/util.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tscommon {
namespace {

// A fixed ASCII set: unlike std::isspace, it ignores the locale and takes negative char values.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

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

// The search resumes after the inserted text, so replacing "a" with "aa" ends. `from` must not be
// empty, or it would match at each new position forever.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (size_t pos = text.find(from); pos != std::string::npos;
       pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
}

// Pairs run in order on the growing result. With a→b then b→c, "ab" becomes "bb" and then "cc",
// but "a" stops at "b", because the original holds no "b".
std::string apply_pairs(std::string_view text,
                        const std::vector<std::pair<std::string_view, std::string_view>>& pairs) {
  std::string out(text);
  for (const auto& [from, to] : pairs) {
    // Whether a pair applies is decided on the original text, not on what earlier pairs made.
    if (!from.empty() && text.find(from) != std::string_view::npos)
      replace_all(out, from, to);
  }
  return out;
}

} // namespace

std::int64_t tryint(std::string_view value, std::int64_t default_value) {
  value = trim(value);
  // from_chars takes a minus sign but no plus sign; "+-1" must stay refused.
  if (value.starts_with('+') && !value.substr(1).starts_with('-'))
    value.remove_prefix(1);
  std::int64_t result = 0;
  const char* end = value.data() + value.size();
  auto [ptr, ec] = std::from_chars(value.data(), end, result);
  // The whole text must be one number in range: " +42 " gives 42, while "42x", "+" and an
  // overflowing value give the default.
  if (ec != std::errc() || ptr != end || value.empty())
    return default_value;
  return result;
}

std::int64_t tryint(double value, std::int64_t default_value) {
  // 2^63 is exact as a double; the int64 range is [-2^63, 2^63).
  constexpr double limit = 9223372036854775808.0;
  if (!std::isfinite(value))
    return default_value;
  // Fractions drop toward zero: -2.7 gives -2. Casting a double that int64 cannot hold is
  // undefined behaviour, so the range test has to come before the cast.
  const double truncated = std::trunc(value);
  if (truncated < -limit || truncated >= limit)
    return default_value;
  return static_cast<std::int64_t>(truncated);
}

// Gives 1 to 4 for a well-formed sequence at `pos`, and 0 for a malformed one or a position past
// the end.
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos) {
  if (pos >= text.size())
    return 0;
  // Past the end this reads as 0, which is no continuation byte, so a sequence cut short fails the
  // range checks below.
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
    // Stray continuation bytes, 0xC0, 0xC1 and anything from 0xF5 up cannot lead a sequence.
    return 0;
  }
  if (!in_range(at(1), low, high))
    return 0;
  for (size_t i = 2; i < length; ++i) {
    if (!in_range(at(i), 0x80, 0xBF))
      return 0;
  }
  return length;
}

// The pieces are views into `text`, valid only as long as its storage, and joined they give it
// back byte for byte.
std::vector<std::string_view> utf8_characters(std::string_view text) {
  std::vector<std::string_view> out;
  for (size_t pos = 0; pos < text.size();) {
    // A length of 0 is raised to 1, or the loop would never move past a malformed byte.
    const size_t length = std::max<size_t>(utf8_sequence_length(text, pos), 1);
    out.push_back(text.substr(pos, length));
    pos += length;
  }
  return out;
}

// Whole characters are compared, so a multi-byte special never matches on part of another
// character. `escape_with` is itself escaped only when `to_escape` lists it.
std::string escape(std::string_view text, std::string_view to_escape,
                   std::string_view escape_with) {
  const auto specials = utf8_characters(to_escape);
  std::string out;
  out.reserve(text.size());
  for (std::string_view c : utf8_characters(text)) {
    if (std::find(specials.begin(), specials.end(), c) != specials.end())
      out += escape_with;
    out += c;
  }
  return out;
}

// Only the last dot counts: "a.tar.GZ" gives "gz", and a name without a dot or ending in one gives
// an empty text. Bytes outside A-Z stay as they are.
std::string get_file_ext(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos)
    return {};
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

// Cuts at the same dot as get_file_ext, so ".profile" becomes empty.
std::string rem_file_ext(std::string_view name) {
  const size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string multi_replace(std::string_view text, const std::vector<std::string>& replace_from,
                          const std::vector<std::string>& replace_to) {
  if (replace_from.size() != replace_to.size())
    throw std::invalid_argument("len(replace_from) must be equal to len(replace_to)");
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  for (size_t i = 0; i < replace_from.size(); ++i)
    pairs.emplace_back(replace_from[i], replace_to[i]);
  return apply_pairs(text, pairs);
}

std::string multi_replace(std::string_view text, const std::vector<std::string>& replace_from,
                          std::string_view replace_to) {
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  for (const auto& from : replace_from)
    pairs.emplace_back(from, replace_to);
  return apply_pairs(text, pairs);
}

std::string multi_replace(std::string_view text, std::string_view replace_from,
                          std::string_view replace_to) {
  const auto from = utf8_characters(replace_from);
  const auto to = utf8_characters(replace_to);
  // With equal character counts, "ab" to "xy" maps a→x and b→y; otherwise each character becomes
  // the whole replacement, so "ab" to "-" turns both into "-".
  const bool pairwise = from.size() == to.size();
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  for (size_t i = 0; i < from.size(); ++i)
    pairs.emplace_back(from[i], pairwise ? to[i] : replace_to);
  return apply_pairs(text, pairs);
}

std::string format_fixed(double value, int decimals) {
  decimals = std::clamp(decimals, 0, 100);
  // Enough for the 309 integer digits of the largest double, a sign, a point and the decimals.
  std::array<char, 420> buffer;
  auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                 std::chars_format::fixed, decimals);
  if (ec != std::errc())
    return {};
  return std::string(buffer.data(), ptr);
}

std::string pluralize(double number, std::string_view word, int decimals,
                      std::optional<std::string_view> plural_word) {
  const std::string shown = format_fixed(number, decimals);
  // The plural follows the number as shown: 1.04 with one decimal is "1.0 minute".
  double rounded = number;
  std::from_chars(shown.data(), shown.data() + shown.size(), rounded);
  std::string out = shown + " ";
  // Zero, one and negative numbers take the singular: "0 minute". With no decimals, 1.6 is shown
  // as 2 and gives "2 minutes".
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

} // namespace tscommon
