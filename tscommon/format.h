#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Display texts of sizes, durations, time stamps, percentages and word lists.
namespace tscommon {

inline constexpr std::array<const char*, 9> SIZE_DESC = {"B",  "KB", "MB", "GB", "TB",
                                                         "PB", "EB", "ZB", "YB"};
// The divisors of the powers 1 to 8 (1024 to 1024^8); powers of two, so exact as doubles.
inline constexpr std::array<double, 8> SIZE_VALS = {
    1024.0,
    1048576.0,
    1073741824.0,
    1099511627776.0,
    1125899906842624.0,
    1152921504606846976.0,
    1180591620717411303424.0,
    1208925819614629174706176.0,
};

// A flat list of words, or fields of words; the same type as core::Words.
using Words = std::variant<std::vector<std::string>, std::vector<std::vector<std::string>>>;

// `size` bytes in the unit of `forcepower` (0 = B ... 8 = YB), or when that is negative in the
// largest unit that `size` reaches, so that the value stays below 1024 (except from 1024^9 bytes
// on, which stay in YB). Rounded up (away from zero) to `decimal` decimals; the unit follows
// after a space when `showdesc`. A `forcepower` above 8 is a programming error
// (std::invalid_argument).
std::string format_size(double size, int decimal = 0, int forcepower = -1, bool showdesc = true);

// "01:02:05", or "62:05" without hours; fields truncated to whole numbers; a minus sign in front of
// negative durations.
std::string format_time(double seconds, bool with_hours = true);
// "30.0 seconds", "1.5 minutes", "2.0 days": in the largest unit the magnitude reaches, one
// decimal.
std::string format_time_decimal(double seconds);
// With `delta`, the duration in words; otherwise the local date and time as
// "YYYY/MM/DD HH:MM:SS" when `t` (seconds since the epoch) is above 0, else "---".
std::string format_timestamp(double t, bool delta);

// "a, b" for words; "(a, b), (c)" for fields; line feeds inside words become spaces.
std::string format_words(const Words& words);
// The percentage rounded to a whole number.
std::string format_perc(double p);
// The count, or "---" for 0.
std::string format_dupe_count(std::int64_t c);

// The text with each byte that is not part of a well-formed UTF-8 sequence replaced by "?", so
// that file names the operating system gave as undecodable bytes can be shown and exported.
std::string fix_surrogate_encoding(std::string_view text);

} // namespace tscommon
