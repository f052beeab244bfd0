#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tscommon {

// A JSON-like value: null, boolean, whole number, real, text, list or map (text keys, kept
// sorted). Preferences cross between the front-end and the engine in this form.
class Value {
public:
  enum class Kind { null, boolean, integer, real, text, list, map };
  using List = std::vector<Value>;
  using Map = std::map<std::string, Value, std::less<>>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool v) : value_(v) {}
  Value(int v) : value_(std::int64_t{v}) {}
  Value(std::int64_t v) : value_(v) {}
  Value(double v) : value_(v) {}
  Value(std::string v) : value_(std::move(v)) {}
  Value(std::string_view v) : value_(std::string(v)) {}
  Value(const char* v) : value_(std::string(v)) {}
  Value(List v) : value_(std::move(v)) {}
  Value(Map v) : value_(MapBox(std::move(v))) {}

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool is_null() const { return kind() == Kind::null; }

  // The held value when it is of that kind; null otherwise.
  const bool* boolean() const { return std::get_if<bool>(&value_); }
  const std::int64_t* integer() const { return std::get_if<std::int64_t>(&value_); }
  const double* real() const { return std::get_if<double>(&value_); }
  const std::string* text() const { return std::get_if<std::string>(&value_); }
  const List* list() const { return std::get_if<List>(&value_); }
  List* list() { return std::get_if<List>(&value_); }
  const Map* map() const;
  Map* map();

  // The value under `key` of a map; null when this is no map or the key is not there.
  const Value* find(std::string_view key) const;

  // This value in the form of `kind`, or absent when it has none: booleans, numbers and texts
  // convert among themselves ("true"/"false" and whole numbers for booleans, decimal texts for
  // numbers, reals truncated towards zero for whole numbers); a list or a map converts only to
  // itself; nothing converts to null.
  std::optional<Value> converted_to(Kind kind) const;

  // Values of different kinds differ: 1 and 1.0 are not equal.
  friend bool operator==(const Value& a, const Value& b) { return a.value_ == b.value_; }

private:
  // A map held on the heap, copied deeply: std::map may not be instantiated with Value
  // incomplete, as it is inside its own definition.
  class MapBox {
  public:
    explicit MapBox(Map map);
    MapBox(const MapBox& other);
    MapBox(MapBox&&) noexcept = default;
    MapBox& operator=(const MapBox& other);
    MapBox& operator=(MapBox&&) noexcept = default;
    ~MapBox();
    Map& get() const { return *map_; }
    friend bool operator==(const MapBox& a, const MapBox& b) { return *a.map_ == *b.map_; }

  private:
    std::unique_ptr<Map> map_;
  };

  std::variant<std::monostate, bool, std::int64_t, double, std::string, List, MapBox> value_;
};

// A JSON-like form for logs and test output: null, true, 3, 2.5, "text", [..], {"key": ..}.
std::ostream& operator<<(std::ostream& out, const Value& value);

} // namespace tscommon
