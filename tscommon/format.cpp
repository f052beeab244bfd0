/*
 * Turns numbers, times and word lists into display text, keeping no state between calls. Sizes and
 * percentages end in format_fixed, spelled-out durations in pluralize, and clock-style durations
 * in log::sprintf. format_time and the date branch of format_timestamp answer "---" for values
 * they cannot convert, while format_size throws for a unit index past its table.
 */
#include "tscommon/format.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <stdexcept>

#include "tscommon/log.h"
#include "tscommon/util.h"

namespace tscommon {
namespace {

// Magnitudes from here on no longer fit the whole-number fields of a duration.
constexpr double duration_limit = 9.2e18;

std::string join_words(const std::vector<std::string>& words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0)
      out += ", ";
    for (char c : words[i])
      out += c == '\n' ? ' ' : c;
  }
  return out;
}

} // namespace

std::string format_size(double size, int decimal, int forcepower, bool showdesc) {
  if (forcepower >= static_cast<int>(SIZE_DESC.size()))
    throw std::invalid_argument("format_size: no unit beyond YB");
  // A negative count of decimals is treated as 0, which also selects the plain ceil below.
  decimal = std::max(decimal, 0);
  size_t power = 0;
  if (forcepower >= 0) {
    power = static_cast<size_t>(forcepower);
  } else {
    // A negative size reaches no divisor, so it is shown in bytes.
    while (power < SIZE_VALS.size() && size >= SIZE_VALS[power])
      ++power;
  }
  // Power 0 is bytes and has no entry in SIZE_VALS, hence the shift by one: 1536 gives power 1,
  // divisor 1024 and value 1.5, shown as "2 KB" without decimals.
  const double divisor = power > 0 ? SIZE_VALS[power - 1] : 1.0;
  double value = std::fabs(size) / divisor;
  if (decimal == 0) {
    value = std::ceil(value);
  } else {
    // With 2 decimals, 1.234 becomes 123.4, is raised to 124 and comes back as 1.24.
    const double scale = std::pow(10.0, decimal);
    value = std::ceil(value * scale) / scale;
  }
  // Rounding the magnitude up and restoring the sign rounds negative sizes away from zero.
  if (size < 0)
    value = -value;
  std::string out = format_fixed(value, decimal);
  if (showdesc)
    out.append(" ").append(SIZE_DESC[power]);
  return out;
}

std::string format_time(double seconds, bool with_hours) {
  const double magnitude = std::fabs(seconds);
  // This must come before the cast, since converting NaN or an out-of-range double to long long is
  // undefined.
  if (!std::isfinite(magnitude) || magnitude >= duration_limit)
    return "---";
  const auto whole = static_cast<long long>(magnitude);
  const long long secs = whole % 60;
  // 3725 seconds leave secs 5 and minutes 62, which the hour form splits again into 1 and 2.
  long long minutes = whole / 60;
  std::string out = seconds < 0 ? "-" : "";
  if (with_hours) {
    out += log::sprintf("%02lld:%02lld:%02lld", minutes / 60, minutes % 60, secs);
  } else {
    out += log::sprintf("%02lld:%02lld", minutes, secs);
  }
  return out;
}

std::string format_time_decimal(double seconds) {
  const double magnitude = std::fabs(seconds);
  std::string out = seconds < 0 ? "-" : "";
  if (magnitude < 60)
    out += pluralize(magnitude, "second", 1);
  else if (magnitude < 3600)
    out += pluralize(magnitude / 60.0, "minute", 1);
  else if (magnitude < 86400)
    out += pluralize(magnitude / 3600.0, "hour", 1);
  else
    out += pluralize(magnitude / 86400.0, "day", 1);
  return out;
}

std::string format_timestamp(double t, bool delta) {
  if (delta)
    return format_time_decimal(t);
  // The negated comparison also catches NaN, for which `t <= 0` would be false.
  if (!(t > 0) || t >= duration_limit)
    return "---";
  const auto seconds = static_cast<std::time_t>(std::floor(t));
  std::tm local{};
  if (!localtime_r(&seconds, &local))
    return "---";
  char buffer[64];
  const size_t length = std::strftime(buffer, sizeof buffer, "%Y/%m/%d %H:%M:%S", &local);
  if (length == 0)
    return "---";
  return std::string(buffer, length);
}

std::string format_words(const Words& words) {
  if (const auto* flat = std::get_if<std::vector<std::string>>(&words))
    return join_words(*flat);
  std::string out;
  const auto& fields = std::get<std::vector<std::vector<std::string>>>(words);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0)
      out += ", ";
    out += "(" + join_words(fields[i]) + ")";
  }
  return out;
}

std::string format_perc(double p) {
  return format_fixed(p, 0);
}

std::string format_dupe_count(std::int64_t c) {
  return c == 0 ? "---" : std::to_string(c);
}

std::string fix_surrogate_encoding(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    // Length 0 means that no well-formed sequence starts here; stepping one byte lets the scan
    // pick up again at the next valid character.
    const size_t length = utf8_sequence_length(text, pos);
    if (length == 0) {
      out += '?';
      ++pos;
    } else {
      out.append(text.substr(pos, length));
      pos += length;
    }
  }
  return out;
}

} // namespace tscommon
