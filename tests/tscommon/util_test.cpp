/*
 * Covers the small helpers for numbers, sequences, text and file names, mostly through tables of
 * inputs and expected results. The helpers share no state, so the tests are independent of each
 * other. Much of the weight lies on the edges: empty input, values out of range, malformed UTF-8
 * and characters of several bytes.
 */
#include "tscommon/util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <list>
#include <set>

namespace {

using namespace tscommon;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(Util, TryintConvertsOrFallsBack) {
  // Each text is converted with 9 as the fallback, so an expected 9 marks a refusal: an empty
  // text, trailing characters, a fraction, a lone or doubled sign, or a number beyond 64 bits. The
  // last case is 2^53 + 1, which a double cannot hold, so a conversion passing through one would
  // change it.
  struct Case {
    std::string_view text;
    std::int64_t expected;
  } cases[] = {
      {"42", 42},
      {" -7\n", -7},
      {"+3", 3},
      {"", 9},
      {"12a", 9},
      {"4.5", 9},
      {"--1", 9},
      {"+", 9},
      {"+-1", 9},
      {"99999999999999999999", 9},
      {"9007199254740993", 9007199254740993},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tryint(c.text, 9), c.expected) << "'" << c.text << "'";
  EXPECT_EQ(tryint("nope"), 0);
  // Doubles are cut toward zero rather than rounded down, so -3.9 gives -3 and not -4.
  EXPECT_EQ(tryint(3.9), 3);
  EXPECT_EQ(tryint(-3.9), -3);
  EXPECT_EQ(tryint(std::numeric_limits<double>::quiet_NaN(), 5), 5);
  // Like NaN, a value outside the 64-bit range takes the fallback, because converting it directly
  // is undefined behaviour in C++.
  EXPECT_EQ(tryint(1e300, 5), 5);
}

TEST(Util, SequenceHelpers) {
  // The first occurrence of each element stays, in the original order.
  EXPECT_THAT(dedupe(std::vector<int>{3, 1, 3, 2, 1}), ElementsAre(3, 1, 2));
  // Elements without a hash are deduplicated too.
  EXPECT_THAT(dedupe(std::vector<std::set<int>>{{1}, {2}, {1}}),
              ElementsAre(std::set<int>{1}, std::set<int>{2}));
  EXPECT_THAT(dedupe(std::vector<int>{}), IsEmpty());

  EXPECT_EQ(first(std::list<std::string>{"a", "b"}), "a");
  EXPECT_EQ(first(std::vector<int>{}), std::nullopt);

  // The elements that satisfy the predicate come first in the pair, the others second, both in
  // input order.
  auto [odd, even] = extract([](int i) { return i % 2 == 1; }, std::vector<int>{1, 2, 3, 4, 5});
  EXPECT_THAT(odd, ElementsAre(1, 3, 5));
  EXPECT_THAT(even, ElementsAre(2, 4));

  EXPECT_TRUE(allsame(std::vector<int>{4}));
  EXPECT_TRUE(allsame(std::vector<int>{4, 4, 4}));
  EXPECT_FALSE(allsame(std::vector<int>{4, 4, 5}));
  try {
    allsame(std::vector<int>{});
    FAIL() << "allsame of nothing answered";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "iterable cannot be empty");
  }
}

TEST(Util, EscapePrefixesEachListedCharacter) {
  EXPECT_EQ(escape("a*b?c", "*?"), "a\\*b\\?c");
  EXPECT_EQ(escape("[x]", "[]", "%"), "%[x%]");
  EXPECT_EQ(escape("plain", "*"), "plain");
  // Characters are code points: é (C3 A9) is escaped whole, and its bytes do not match Ã (C3 83).
  EXPECT_EQ(escape("caf\xc3\xa9 \xc3\x83", "\xc3\xa9"), "caf\\\xc3\xa9 \xc3\x83");
}

TEST(Util, FileExtensions) {
  // The extension is what follows the last dot, in lower case, while the base keeps its case.
  // ".bashrc" is thus all extension with an empty base.
  struct Case {
    std::string_view name, ext, base;
  } cases[] = {
      {"ARCHIVE.TAR.GZ", "gz", "ARCHIVE.TAR"},
      {"README", "", "README"},
      {".bashrc", "bashrc", ""},
      {"trailing.", "", "trailing"},
      {"Photo.JpEg", "jpeg", "Photo"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(get_file_ext(c.name), c.ext) << c.name;
    EXPECT_EQ(rem_file_ext(c.name), c.base) << c.name;
  }
}

TEST(Util, MultiReplace) {
  using V = std::vector<std::string>;
  // Pairwise substrings, applied in order.
  EXPECT_EQ(multi_replace("one two three", V{"one", "two"}, V{"1", "2"}), "1 2 three");
  // Every substring to one text; the empty text by default.
  EXPECT_EQ(multi_replace("a-b_c", V{"-", "_"}, " "), "a b c");
  EXPECT_EQ(multi_replace("a-b_c", V{"-", "_"}), "abc");
  // A text as its characters: translated one for one, or all to one text.
  EXPECT_EQ(multi_replace("a/b\\c", "/\\", "|:"), "a|b:c");
  EXPECT_EQ(multi_replace("a/b\\c", "/\\", "."), "a.b.c");
  EXPECT_EQ(multi_replace("\xc3\xa9t\xc3\xa9", "\xc3\xa9", "e"), "ete");
  // Only pairs whose substring is in the original text apply, but they see earlier replacements.
  EXPECT_EQ(multi_replace("ab", V{"a", "b"}, V{"b", "c"}), "cc");
  // In the case above, "ab" becomes "bb" and then "cc". Here "b" is not in the original "a", so
  // its pair is skipped although the first replacement produces a "b".
  EXPECT_EQ(multi_replace("a", V{"a", "b"}, V{"b", "c"}), "b");
  try {
    multi_replace("x", V{"a", "b"}, V{"c"});
    FAIL() << "sequences of different lengths were accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "len(replace_from) must be equal to len(replace_to)");
  }
}

TEST(Util, Pluralize) {
  // The number is rounded before the form is chosen, and only a result above 1 takes the plural.
  // With one decimal 1.04 becomes 1.0 and stays singular, while 1.06 becomes 1.1 and does not; -3
  // is singular too.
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
  // -0.25 is exact in binary and therefore a true tie, which goes to the even digit 2.
  EXPECT_EQ(format_fixed(-0.25, 1), "-0.2");
  EXPECT_EQ(format_fixed(1e20, 1), "100000000000000000000.0");
}

TEST(Util, Utf8Characters) {
  EXPECT_THAT(utf8_characters("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"),
              ElementsAre("a", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80"));
  // Bytes that form no valid sequence come out as characters of their own. The literal is split
  // because "a" would otherwise be read as another digit of the hex escape.
  EXPECT_THAT(utf8_characters("\xff"
                              "a\xc3"),
              ElementsAre("\xff", "a", "\xc3"));
}

} // namespace
