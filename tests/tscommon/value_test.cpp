/*
 * Checks a value type that holds one of several kinds: how a kind is chosen at construction, how
 * values compare and copy, how they convert, and how they print. Typed accessors answer a pointer,
 * null when the value is of another kind, and conversions answer an optional. The stream operator
 * under test also words the failure messages of the conversion table.
 */
#include "tscommon/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

namespace {

using tscommon::Value;
using Kind = Value::Kind;

std::string printed(const Value& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

TEST(Value, EachKindHoldsItsValueAndAnswersOnlyForIt) {
  EXPECT_EQ(Value().kind(), Kind::null);
  EXPECT_EQ(Value(nullptr).kind(), Kind::null);
  EXPECT_EQ(Value(true).kind(), Kind::boolean);
  EXPECT_EQ(Value(3).kind(), Kind::integer);
  EXPECT_EQ(Value(std::int64_t{1} << 40).kind(), Kind::integer);
  EXPECT_EQ(Value(2.5).kind(), Kind::real);
  // A string literal converts to bool by a built-in conversion, which the language prefers to a
  // user-defined one such as to std::string. The constructors have to prevent that, or the text
  // would become true.
  EXPECT_EQ(Value("text").kind(), Kind::text) << "not taken for a boolean";
  EXPECT_EQ(Value(std::string_view("t")).kind(), Kind::text);
  EXPECT_EQ(Value(Value::List{1, "a"}).kind(), Kind::list);
  EXPECT_EQ(Value(Value::Map{}).kind(), Kind::map);

  const Value text("abc");
  EXPECT_EQ(*text.text(), "abc");
  EXPECT_EQ(text.integer(), nullptr);
  EXPECT_EQ(text.map(), nullptr);
  EXPECT_EQ(text.find("index"), nullptr) << "not a map";
}

TEST(Value, MapsAreComparedAndCopiedDeeply) {
  const Value layout(Value::Map{{"index", 2}, {"width", 100}, {"tags", Value::List{"a", 1.5}}});
  EXPECT_EQ(*layout.find("index"), Value(2));
  EXPECT_EQ(layout.find("visible"), nullptr);

  // The copy is changed through the pointer that map() gives, so a map shared between the two
  // would show the change in the original as well.
  Value copy = layout;
  EXPECT_EQ(copy, layout);
  (*copy.map())["index"] = Value(3);
  EXPECT_NE(copy, layout);
  EXPECT_EQ(*layout.find("index"), Value(2)) << "the copy shares nothing";

  // Equality never crosses kinds, even for equal numbers; code that wants 1 and 1.0 to match has
  // to convert one of them first.
  EXPECT_NE(Value(1), Value(1.0)) << "different kinds differ";
  EXPECT_NE(Value(1), Value(true));
  EXPECT_NE(Value(), Value(""));
  EXPECT_EQ(Value(Value::List{Value::Map{{"a", 1}}}), Value(Value::List{Value::Map{{"a", 1}}}));
}

TEST(Value, ConvertsAmongBooleansNumbersAndTexts) {
  struct Case {
    Value from;
    Kind to;
    // Absent means that the conversion has no result, which is different from a null Value.
    std::optional<Value> expected;
  };
  const Case cases[] = {
      {Value("42"), Kind::integer, Value(42)},
      {Value(" -7 "), Kind::integer, Value(-7)},
      {Value("+5"), Kind::integer, Value(5)},
      {Value("4x"), Kind::integer, std::nullopt},
      {Value(""), Kind::integer, std::nullopt},
      {Value("99999999999999999999"), Kind::integer, std::nullopt},
      {Value(2.9), Kind::integer, Value(2)},
      {Value(-2.9), Kind::integer, Value(-2)},
      {Value(1e300), Kind::integer, std::nullopt},
      {Value(std::numeric_limits<double>::quiet_NaN()), Kind::integer, std::nullopt},
      {Value(true), Kind::integer, Value(1)},
      {Value("2.5"), Kind::real, Value(2.5)},
      {Value(3), Kind::real, Value(3.0)},
      {Value("True"), Kind::boolean, Value(true)},
      {Value("false"), Kind::boolean, Value(false)},
      {Value("0"), Kind::boolean, Value(false)},
      {Value("yes"), Kind::boolean, std::nullopt},
      {Value(0), Kind::boolean, Value(false)},
      {Value(0.5), Kind::boolean, Value(true)},
      {Value(12), Kind::text, Value("12")},
      {Value(0.1), Kind::text, Value("0.1")},
      {Value(false), Kind::text, Value("false")},
      {Value("same"), Kind::text, Value("same")},
      {Value(Value::List{1}), Kind::text, std::nullopt},
      {Value("[1]"), Kind::list, std::nullopt},
      {Value(3), Kind::map, std::nullopt},
      {Value(Value::Map{{"a", 1}}), Kind::map, Value(Value::Map{{"a", 1}})},
      {Value(3), Kind::null, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.from.converted_to(c.to), c.expected)
        << c.from << " to kind " << static_cast<int>(c.to);
}

// The map is given "b" before "a" but prints "a" first: the output follows key order, not the
// order of insertion.
TEST(Value, PrintsInAJsonLikeForm) {
  EXPECT_EQ(printed(Value()), "null");
  EXPECT_EQ(printed(Value(Value::Map{{"b", Value::List{true, 2, 0.5}}, {"a", "say \"hi\""}})),
            R"({"a": "say \"hi\"", "b": [true, 2, 0.5]})");
}

} // namespace
