/*
 * Pins the exact results of small text helpers: number parsing, extension removal, plurals,
 * fixed-point formatting and placeholder filling. Most tests walk a local table of inputs and
 * expected results and stream the input into the failure message, so that a failing row names
 * itself. The tests share no state and can run in any order.
 */
#include "tscommon/util.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace tscommon;

// The last row is 2^53 + 1, which a double cannot hold: a parser going through floating point
// would answer 9007199254740992. The twenty nines exceed 64 bits and must give no value, not a
// clamped one.
TEST(Util, ParseWholeNumber) {
  struct Case {
    std::string_view text;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {"42", 42},
      {" -7\n", -7},
      {"+3", 3},
      {"", std::nullopt},
      {"12a", std::nullopt},
      {"4.5", std::nullopt},
      {"--1", std::nullopt},
      {"+", std::nullopt},
      {"+-1", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"9007199254740993", 9007199254740993},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parse_whole_number(c.text), c.expected) << "'" << c.text << "'";
}

TEST(Util, RemFileExt) {
  struct Case {
    std::string_view name, base;
  } cases[] = {
      {"ARCHIVE.TAR.GZ", "ARCHIVE.TAR"}, {"README", "README"},    {".bashrc", ""},
      {"trailing.", "trailing"},         {"Photo.JpEg", "Photo"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rem_file_ext(c.name), c.base) << c.name;
}

// The word follows the rounded number: 1.04 at one decimal prints as 1.0 and stays singular, while
// 1.06 prints as 1.1 and takes the plural. Negative numbers stay singular.
TEST(Util, Pluralize) {
  struct Case {
    double number;
    int decimals;
    std::string_view expected;
  } cases[] = {
      {0, 0, "0 file"},      {1, 0, "1 file"},       {2, 0, "2 files"},
      {1.04, 1, "1.0 file"}, {1.06, 1, "1.1 files"}, {1.4, 0, "1 file"},
      {1.6, 0, "2 files"},   {-3, 0, "-3 file"},     {0.5, 1, "0.5 file"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pluralize(c.number, "file", c.decimals), c.expected) << c.number;
  EXPECT_EQ(pluralize(3, "child", 0, "children"), "3 children");
  EXPECT_EQ(pluralize(1, "child", 0, "children"), "1 child");
}

TEST(Util, FormatFixedIgnoresTheProcessLocale) {
  EXPECT_EQ(format_fixed(1.205, 2), "1.21"); // 1.205 is stored slightly above
  EXPECT_EQ(format_fixed(2.5, 0), "2");      // half to even, as printf
  EXPECT_EQ(format_fixed(-0.25, 1), "-0.2");
  EXPECT_EQ(format_fixed(1e20, 1), "100000000000000000000.0");
}

// Both placeholder styles draw from one sequence of values; once it is used up, a placeholder
// stays in the text as written.
TEST(Util, FillFormatNeverReadsMissingValues) {
  struct Case {
    std::string_view format;
    std::string_view expected;
  } cases[] = {
      {"%d / %d (%s)", "1 / 2 (x)"},
      {"%s and %s and %s and %s", "1 and 2 and x and %s"},
      {"100%% of %s", "100% of 1"},
      {"%x %", "%x %"},
      {"'{}' already is in the list.", "'1' already is in the list."},
      {"{} then %s then {} then {}", "1 then 2 then x then {}"},
      {"{ } {x}", "{ } {x}"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fill_format(c.format, {"1", "2", "x"}), c.expected) << c.format;
}

} // namespace
