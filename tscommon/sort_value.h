#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "tscommon/path.h"

namespace tscommon {

// A comparable value for sort keys: absent < number < text < path < sequence; numbers compare by
// value whether whole or real; sequences compare element by element.
class SortValue {
public:
  SortValue() = default;
  SortValue(std::int64_t v) : value_(v) {}
  SortValue(int v) : value_(std::int64_t{v}) {}
  SortValue(double v) : value_(v) {}
  SortValue(std::string v) : value_(std::move(v)) {}
  SortValue(const char* v) : value_(std::string(v)) {}
  SortValue(Path v) : value_(std::move(v)) {}
  SortValue(std::vector<SortValue> v) : value_(std::move(v)) {}

  bool is_absent() const { return value_.index() == 0; }
  // The text, when the value is one; null otherwise.
  const std::string* text() const { return std::get_if<std::string>(&value_); }
  // The path, when the value is one; null otherwise.
  const Path* path() const { return std::get_if<Path>(&value_); }
  // The sequence, when the value is one; null otherwise.
  const std::vector<SortValue>* sequence() const {
    return std::get_if<std::vector<SortValue>>(&value_);
  }
  // This number minus `other`, whole when both are; absent unless both are numbers.
  SortValue minus(const SortValue& other) const;

  friend std::weak_ordering operator<=>(const SortValue& a, const SortValue& b);
  friend bool operator==(const SortValue& a, const SortValue& b) { return (a <=> b) == 0; }

private:
  int rank() const;

  std::variant<std::monostate, std::int64_t, double, std::string, Path, std::vector<SortValue>>
      value_;
};

} // namespace tscommon
