#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// Small text utilities shared by the engine.
namespace tscommon {

// The whole number that `text` spells, with blanks around it and a sign allowed; absent when it
// spells none or one out of range.
std::optional<std::int64_t> parse_whole_number(std::string_view text);

// The text before the last "."; the whole name without a ".". A part of `name`, not a copy.
std::string_view rem_file_ext(std::string_view name);

// `value` with exactly `decimals` decimals (0 to 100), correctly rounded as printf's "%.*f" would
// round it, but always with a "." whatever the process locale.
std::string format_fixed(double value, int decimals);

// "2 files", "1 file", "1.5 minutes": `number` rounded to `decimals` decimals and shown with that
// many, then the word, made plural (an "s" appended, or `plural_word`) when the rounded number is
// above 1.
std::string pluralize(double number, std::string_view word, int decimals = 0,
                      std::optional<std::string_view> plural_word = std::nullopt);

// The length of the well-formed UTF-8 sequence that starts at `pos` (1 to 4), or 0 when the byte
// there begins none (a stray continuation byte, a truncated or overlong sequence, a surrogate, a
// code point above U+10FFFF).
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos);

// `format` with its "%d", "%s" and "{}" replaced by `values` in order, and "%%" by "%". Made for
// formats that come from translation catalogues: where printf would read an argument that does not
// exist, a placeholder without a value is left as it stands.
std::string fill_format(std::string_view format, std::initializer_list<std::string_view> values);

} // namespace tscommon
