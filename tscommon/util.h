#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

// Small sequence and text utilities shared by the engine.
namespace tscommon {

// The whole number that `value` spells (surrounding blanks and a sign allowed), or
// `default_value` when it spells none or one out of range.
std::int64_t tryint(std::string_view value, std::int64_t default_value = 0);
// `value` truncated towards zero, or `default_value` when it is not finite or out of range.
std::int64_t tryint(double value, std::int64_t default_value = 0);

// The elements in order of first appearance, without repeats.
template <std::ranges::input_range R>
std::vector<std::ranges::range_value_t<R>> dedupe(const R& items) {
  using T = std::ranges::range_value_t<R>;
  std::vector<T> out;
  if constexpr (requires(const T& t) { std::hash<T>{}(t); }) {
    std::unordered_set<T> seen;
    for (const auto& item : items) {
      if (seen.insert(item).second)
        out.push_back(item);
    }
  } else {
    for (const auto& item : items) {
      if (std::find(out.begin(), out.end(), item) == out.end())
        out.push_back(item);
    }
  }
  return out;
}

// The first element, or absent when there is none.
template <std::ranges::input_range R>
std::optional<std::ranges::range_value_t<R>> first(const R& items) {
  auto it = std::ranges::begin(items);
  if (it == std::ranges::end(items))
    return std::nullopt;
  return *it;
}

// The elements for which `predicate` holds, and the others, each in order.
template <class Predicate, std::ranges::input_range R>
std::pair<std::vector<std::ranges::range_value_t<R>>, std::vector<std::ranges::range_value_t<R>>>
extract(Predicate&& predicate, const R& items) {
  std::pair<std::vector<std::ranges::range_value_t<R>>, std::vector<std::ranges::range_value_t<R>>>
      out;
  for (const auto& item : items)
    (std::invoke(predicate, item) ? out.first : out.second).push_back(item);
  return out;
}

// Whether every element equals the first; std::invalid_argument for an empty range.
template <std::ranges::input_range R> bool allsame(const R& items) {
  auto it = std::ranges::begin(items);
  const auto end = std::ranges::end(items);
  if (it == end)
    throw std::invalid_argument("iterable cannot be empty");
  const auto& head = *it;
  return std::all_of(++it, end, [&](const auto& item) { return item == head; });
}

// `text` with `escape_with` put before each of its characters that is one of those of
// `to_escape`. Characters are UTF-8 code points.
std::string escape(std::string_view text, std::string_view to_escape,
                   std::string_view escape_with = "\\");

// The text after the last "." in lower case (ASCII letters); empty without a ".".
std::string get_file_ext(std::string_view name);
// The text before the last "."; the whole name without a ".".
std::string rem_file_ext(std::string_view name);

// Replaces each substring of `replace_from` by the element of `replace_to` at the same position;
// std::invalid_argument when the two differ in length. Only the pairs whose substring occurs in
// the original text are applied, one after the other, each replacing every occurrence.
std::string multi_replace(std::string_view text, const std::vector<std::string>& replace_from,
                          const std::vector<std::string>& replace_to);
// Replaces each substring of `replace_from` by `replace_to`.
std::string multi_replace(std::string_view text, const std::vector<std::string>& replace_from,
                          std::string_view replace_to = {});
// Replaces each character of `replace_from`: by the character at the same position of
// `replace_to` when both have as many characters, else by the whole of `replace_to`.
std::string multi_replace(std::string_view text, std::string_view replace_from,
                          std::string_view replace_to = {});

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
// The UTF-8 characters (code points) of `text`; a byte that begins no valid sequence counts as a
// character of its own.
std::vector<std::string_view> utf8_characters(std::string_view text);

} // namespace tscommon
