/*
 * Looks up, converts and prints values that hold one of several kinds: null, boolean, integer,
 * real, text, list or map. Conversion and printing both rest on typed accessors that answer null
 * for another kind, so the code tests or switches on the kind before it dereferences. Text is
 * parsed strictly, as a whole, and a conversion that has no answer is absent rather than a
 * default. Maps sit behind an owning pointer and are copied in depth.
 */
#include "tscommon/value.h"

#include <array>
#include <charconv>
#include <cmath>
#include <ostream>
#include <system_error>

namespace tscommon {
namespace {

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\n\r\f\v");
  // Blank text must leave here, since substr would throw with first at npos.
  if (first == text.npos)
    return {};
  const auto last = text.find_last_not_of(" \t\n\r\f\v");
  return text.substr(first, last - first + 1);
}

// The whole text as a number of type T (a leading "+" allowed), or absent.
template <class T> std::optional<T> parse_number(std::string_view text) {
  text = trimmed(text);
  // A "+" on its own is kept and then refused by from_chars, as is "+-1".
  if (text.size() > 1 && text.front() == '+' && text[1] != '-')
    text.remove_prefix(1);
  if (text.empty())
    return std::nullopt;
  T number{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, number);
  // All the text must be used: "12.5" is absent as an integer, because parsing stops at the point.
  // A number too large for T is absent too.
  if (ec != std::errc() || ptr != end)
    return std::nullopt;
  return number;
}

std::optional<bool> parse_boolean(std::string_view text) {
  text = trimmed(text);
  std::string lower(text);
  // Only ASCII letters are lowered, so the result does not depend on the locale.
  for (char& c : lower)
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "true")
    return true;
  if (lower == "false")
    return false;
  // Any whole number counts: "0" is false and "2" is true, but "1.0" is absent.
  if (auto number = parse_number<std::int64_t>(text))
    return *number != 0;
  return std::nullopt;
}

// Shortest text that reads back as the same double.
std::string real_text(double number) {
  // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308, so
  // the buffer has room to spare.
  std::array<char, 32> buffer{};
  const auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
  return std::string(buffer.data(), ptr);
}

std::optional<std::int64_t> whole_part(double number) {
  // 2^63 is exactly representable; every double below it in magnitude fits after truncation.
  constexpr double limit = 9223372036854775808.0;
  // The test must precede the cast, which is undefined for values out of range. -2^63 itself is
  // accepted, 2^63 is not.
  if (!std::isfinite(number) || number >= limit || number < -limit)
    return std::nullopt;
  return static_cast<std::int64_t>(std::trunc(number));
}

// Escapes quotes and backslashes alone; a line break is written as it is.
void write_text(std::ostream& out, const std::string& text) {
  out << '"';
  for (char c : text) {
    if (c == '"' || c == '\\')
      out << '\\';
    out << c;
  }
  out << '"';
}

} // namespace

Value::MapBox::MapBox(Map map) : map_(std::make_unique<Map>(std::move(map))) {}
// Copies the whole map, so the two boxes share no entries. The other box must hold a map, as its
// pointer is dereferenced.
Value::MapBox::MapBox(const MapBox& other) : map_(std::make_unique<Map>(*other.map_)) {}
Value::MapBox& Value::MapBox::operator=(const MapBox& other) {
  // The copy is complete before the old map is released, so an exception while copying leaves this
  // box unchanged.
  if (this != &other)
    map_ = std::make_unique<Map>(*other.map_);
  return *this;
}
Value::MapBox::~MapBox() = default;

// The pointer leads into this Value and is good only while the Value keeps that map.
const Value::Map* Value::map() const {
  const auto* box = std::get_if<MapBox>(&value_);
  return box ? &box->get() : nullptr;
}

Value::Map* Value::map() {
  auto* box = std::get_if<MapBox>(&value_);
  return box ? &box->get() : nullptr;
}

// Null both when this is no map and when the key is missing; a caller who must tell them apart
// asks map() first.
const Value* Value::find(std::string_view key) const {
  const Map* entries = map();
  if (!entries)
    return nullptr;
  const auto it = entries->find(key);
  return it == entries->end() ? nullptr : &it->second;
}

std::optional<Value> Value::converted_to(Kind target) const {
  // The one way to get a null, list or map: nothing else converts to these.
  if (kind() == target)
    return *this;
  switch (target) {
  case Kind::null:
  case Kind::list:
  case Kind::map:
    return std::nullopt;
  case Kind::boolean:
    if (const auto* number = integer())
      return Value(*number != 0);
    // NaN is neither true nor false and so is absent; infinities are true.
    if (const auto* number = real())
      return std::isnan(*number) ? std::nullopt : std::optional<Value>(*number != 0.0);
    if (const auto* t = text()) {
      if (auto parsed = parse_boolean(*t))
        return Value(*parsed);
    }
    return std::nullopt;
  case Kind::integer:
    if (const auto* flag = boolean())
      return Value(std::int64_t{*flag ? 1 : 0});
    // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2, while 1e19 is absent.
    if (const auto* number = real()) {
      if (auto whole = whole_part(*number))
        return Value(*whole);
      return std::nullopt;
    }
    // Stricter than the real case: the text "2.9" is absent here, not 2.
    if (const auto* t = text()) {
      if (auto parsed = parse_number<std::int64_t>(*t))
        return Value(*parsed);
    }
    return std::nullopt;
  case Kind::real:
    if (const auto* flag = boolean())
      return Value(*flag ? 1.0 : 0.0);
    // Above 2^53 the nearest double is taken, so 9007199254740993 becomes 9007199254740992.
    if (const auto* number = integer())
      return Value(static_cast<double>(*number));
    if (const auto* t = text()) {
      if (auto parsed = parse_number<double>(*t))
        return Value(*parsed);
    }
    return std::nullopt;
  case Kind::text:
    if (const auto* flag = boolean())
      return Value(*flag ? "true" : "false");
    if (const auto* number = integer())
      return Value(std::to_string(*number));
    if (const auto* number = real())
      return Value(real_text(*number));
    // Null, lists and maps have no text form here, although operator<< can print them.
    return std::nullopt;
  }
  return std::nullopt;
}

std::ostream& operator<<(std::ostream& out, const Value& value) {
  switch (value.kind()) {
  case Value::Kind::null:
    return out << "null";
  case Value::Kind::boolean:
    return out << (*value.boolean() ? "true" : "false");
  case Value::Kind::integer:
    return out << *value.integer();
  case Value::Kind::real:
    // A real without a fraction shows none: 1.0 prints as 1, just like the integer.
    return out << real_text(*value.real());
  case Value::Kind::text:
    write_text(out, *value.text());
    return out;
  case Value::Kind::list: {
    out << '[';
    const char* separator = "";
    // Items print through this same operator, so nested lists and maps recurse.
    for (const Value& item : *value.list()) {
      out << separator << item;
      separator = ", ";
    }
    return out << ']';
  }
  case Value::Kind::map: {
    out << '{';
    const char* separator = "";
    for (const auto& [key, item] : *value.map()) {
      out << separator;
      // Keys are quoted and escaped like texts, giving for example {"a": 1, "b": [true, null]}.
      write_text(out, key);
      out << ": " << item;
      separator = ", ";
    }
    return out << '}';
  }
  }
  return out;
}

} // namespace tscommon
