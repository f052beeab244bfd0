/*
 * Pins down, through tables of cases, how text becomes words and fields, and how two such lists
 * are scored against each other. getwords and getfields build the lists, compare and
 * compare_fields turn a pair of them into a percentage, and similarity and get_close_matches judge
 * how alike single words are. Scores are compared exactly, so a change of rounding, tie-breaking
 * or word order shows up as a failed row.
 */
#include "core/matching/words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace core {
namespace {

struct GetwordsCase {
  const char* name;
  std::string text;
  WordList expected;
};

// Decomposition has to come before both dropping and splitting: the accent of a precomposed letter
// can only be dropped once it stands apart, and the Greek question mark only separates after it
// has become a semicolon.
TEST(Getwords, NormalisesAndSplits) {
  // A \x escape takes in every hex digit that follows, so some literals are broken in two: joined,
  // "\xaa" and "elvin" would make the e part of the escape.
  const std::vector<GetwordsCase> cases = {
      {"separators and case", "Hello-World_2", {"hello", "world", "2"}},
      {"precomposed accent", "Caf\xc3\xa9", {"cafe"}},
      {"decomposed accent", "Cafe\xcc\x81", {"cafe"}},
      {"apostrophe dropped without a gap", "don't stop", {"dont", "stop"}},
      {"tab stays inside the word", "a\tb c", {"a\tb", "c"}},
      {"line feed stays inside the word", "a\nb", {"a\nb"}},
      {"runs of spaces", "  two   words ", {"two", "words"}},
      {"every separator",
       "a-b_c&d+e(f)g:h;i\\j[k]l{m}n.o,p<q>r/s?t~u!v@w#x$y*z",
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
        "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"}},
      {"other punctuation is dropped", "a'b\"c`d=e%f^g|h", {"abcdefgh"}},
      {"non-Latin script gives nothing", "\xe6\x97\xa5\xe6\x9c\xac", {}},
      {"dotted capital I decomposes", "\xc4\xb0stanbul", {"istanbul"}},
      {"kelvin sign decomposes to K",
       "\xe2\x84\xaa"
       "elvin",
       {"kelvin"}},
      // U+037E decomposes canonically to a semicolon, which separates.
      {"greek question mark separates",
       "a\xcd\xbe"
       "b",
       {"a", "b"}},
      // Full-width letters only have a compatibility decomposition.
      {"full-width letters are dropped", "\xef\xbc\xa1\xef\xbc\xa2", {}},
      {"bytes that are not UTF-8 are dropped",
       "ab\xff"
       "cd",
       {"abcd"}},
      {"empty", "", {}},
  };
  for (const GetwordsCase& c : cases)
    EXPECT_EQ(getwords(c.text), c.expected) << c.name;
}

// Only a hyphen with a space on both sides ends a field; any other hyphen just separates words
// inside one. A piece that yields no words leaves no empty field behind.
TEST(Getfields, SplitsAtSpacedHyphens) {
  const struct {
    const char* name;
    std::string text;
    FieldList expected;
  } cases[] = {
      {"three fields", "Artist - Title - Live", {{"artist"}, {"title"}, {"live"}}},
      {"hyphen without spaces on both sides", "A -B", {{"a", "b"}}},
      {"pieces without words are dropped", " - x - \xe6\x97\xa5 - ", {{"x"}}},
      {"no separator", "one two", {{"one", "two"}}},
      {"empty", "", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(getfields(c.text), c.expected) << c.name;
}

TEST(UnpackFields, FlattensFieldsAndKeepsWords) {
  // The parentheses round the expected list keep the macro from taking its commas as argument
  // separators.
  EXPECT_EQ(unpack_fields(Words{FieldList{{"a", "b"}, {"c"}}}), (WordList{"a", "b", "c"}));
  EXPECT_EQ(unpack_fields(Words{WordList{"a", "b"}}), (WordList{"a", "b"}));
}

struct CompareCase {
  const char* name;
  WordList first;
  WordList second;
  MatchFlags flags;
  // A percentage, though it can pass 100 when a longer similar word stands in under weighting.
  int expected;
};

constexpr MatchFlags weighted{.weight_words = true};
// A substitute is sought only for a word with no exact match left, and it must be alike enough:
// clr against colour has a ratio of 6/9, about 0.67, and is refused, while 0.8 is accepted further
// down.
constexpr MatchFlags similar{.match_similar_words = true};
// Designated initializers must follow the order in which the members are declared.
constexpr MatchFlags weighted_similar{.weight_words = true, .match_similar_words = true};

TEST(Compare, Scores) {
  const std::vector<CompareCase> cases = {
      {"same words", {"a", "b"}, {"a", "b"}, {}, 100},
      {"same words out of order", {"b", "a"}, {"a", "b"}, {}, 99},
      {"one word more", {"a", "b", "c"}, {"a", "b"}, {}, 80},
      {"half the words", {"a", "b"}, {"a", "c"}, {}, 50},
      {"nothing shared", {"a"}, {"b"}, {}, 0},
      {"empty first", {}, {"a"}, {}, 0},
      {"empty second", {"a"}, {}, {}, 0},
      {"a repeated word matches once", {"a", "a"}, {"a"}, {}, 67},
      {"repeated words out of order", {"a", "a", "b"}, {"a", "b", "a"}, {}, 99},
      {"repeated words in order", {"a", "b", "a"}, {"a", "b", "a"}, {}, 100},
      {"weighted by length", {"abc", "de"}, {"abc"}, weighted, 75},
      {"weighted 12.5 rounds to even", {"a", "bcdefgh"}, {"a", "ijklmno"}, weighted, 12},
      {"weighted 37.5 rounds to even", {"abc", "defgh"}, {"abc", "ijklm"}, weighted, 38},
      {"similar word stands in", {"color"}, {"colour"}, similar, 100},
      {"similar word weighs its own length", {"color"}, {"colour"}, weighted_similar, 109},
      {"below the cut-off nothing stands in", {"clr"}, {"colour"}, similar, 0},
      {"similar words only when the word is missing",
       {"color", "colour"},
       {"colour", "color"},
       similar,
       99},
      {"substitute first in order", {"colour", "b"}, {"color", "b"}, similar, 100},
      {"substitute out of order", {"colour", "b"}, {"b", "color"}, similar, 99},
  };
  for (const CompareCase& c : cases) {
    EXPECT_EQ(compare(c.first, c.second, c.flags), c.expected) << c.name;
    // Lists wrapped in Words must score just as the bare ones do.
    EXPECT_EQ(compare(Words{c.first}, Words{c.second}, c.flags), c.expected) << c.name;
  }
}

// Had abcde taken abcdx instead, abcdx would have been left with abcdy, the matches would be in
// order, and the score would be 100.
TEST(Compare, SimilarWordPrefersTheGreaterOfEquallySimilarWords) {
  // abcdx and abcdy are both 0.8 alike to abcde: the greater one is taken, whose weight is the
  // same, so the score shows which one was removed: abcdx is left for the second word.
  EXPECT_EQ(compare(WordList{"abcde", "abcdx"}, WordList{"abcdx", "abcdy"}, similar), 99);
}

TEST(Compare, WordsAndFieldsDoNotMix) {
  const Words fields = FieldList{{"a"}};
  const Words words = WordList{"a"};
  EXPECT_EQ(compare(fields, words), 0);
  EXPECT_EQ(compare(words, fields), 0);
  EXPECT_EQ(compare(fields, fields), 100);
}

// The result is the score of the worst pair of fields, so one pair with nothing in common gives 0.
// Different field counts give 0 with or without field order.
TEST(CompareFields, Scores) {
  constexpr MatchFlags no_order{.no_field_order = true};
  const struct {
    const char* name;
    FieldList first;
    FieldList second;
    MatchFlags flags;
    int expected;
  } cases[] = {
      {"one field differs", {{"a", "b"}, {"c"}}, {{"a", "b"}, {"d"}}, {}, 0},
      {"lowest field score", {{"a", "b"}, {"c"}}, {{"a", "b"}, {"c", "d"}}, {}, 67},
      {"fields swapped, in order", {{"c"}, {"a", "b"}}, {{"a", "b"}, {"c"}}, {}, 0},
      {"fields swapped, no field order", {{"c"}, {"a", "b"}}, {{"a", "b"}, {"c"}}, no_order, 100},
      {"two fields against three", {{"a"}, {"b"}}, {{"a"}, {"b"}, {"c"}}, {}, 0},
      {"two fields against three, no order", {{"a"}, {"b"}}, {{"a"}, {"b"}, {"c"}}, no_order, 0},
      {"a field pairs once", {{"a"}, {"a"}}, {{"a"}, {"b"}}, no_order, 0},
      {"best field wins", {{"a", "b"}}, {{"a", "b"}}, no_order, 100},
      // (a) scores 67 against both fields; the first is taken, so (b) is left with (a, c).
      {"first of equal best", {{"a"}, {"b"}}, {{"a", "b"}, {"a", "c"}}, no_order, 0},
      {"no fields", {}, {}, {}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare_fields(c.first, c.second, c.flags), c.expected) << c.name;
    EXPECT_EQ(compare(Words{c.first}, Words{c.second}, c.flags), c.expected) << c.name;
  }
}

// The ratio is twice the matched letters over the letters of both words. In the last case "aba"
// occurs twice in the word; the earlier one is taken, which leaves nothing to its left, so 6/12
// and not 8/12.
TEST(Similarity, RatioOfMatchingBlocks) {
  const struct {
    const char* candidate;
    const char* word;
    double expected;
  } cases[] = {
      {"color", "colour", 10.0 / 11},
      {"abcd", "abcd", 1.0},
      {"abc", "xyz", 0.0},
      // Of the two longest runs "ba" and "cc", the one first in the candidate is taken, which
      // leaves nothing to match beside it; taking "cc" would have matched "a" as well.
      {"babcca", "ccba", 0.4},
      // Runs of one: "c" comes first in the candidate and leaves "a" to match on its right;
      // "b", first in the word, would leave nothing.
      {"caab", "bcbac", 4.0 / 9},
      {"accaba", "abaaba", 0.5},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(similarity(c.candidate, c.word), c.expected) << c.candidate << " / " << c.word;
}

TEST(GetCloseMatches, RanksByRatioThenGreaterCandidate) {
  const std::vector<std::string_view> candidates = {"abcdx", "colour", "abcdy", "abcde", "zzzzz"};
  EXPECT_EQ(get_close_matches("abcde", candidates, 10), (std::vector<std::size_t>{3, 2, 0}));
  EXPECT_EQ(get_close_matches("abcde", candidates, 2), (std::vector<std::size_t>{3, 2}));
  // No ratio exceeds 1, so this cut-off refuses even the identical word.
  EXPECT_TRUE(get_close_matches("abcde", candidates, 10, 1.01).empty());
}

TEST(GetCloseMatches, AgreesWithTheFullRatio) {
  // The cheap bounds must never rule out a candidate that the full ratio accepts.
  const std::vector<std::string_view> words = {"color", "colour", "colours", "couleur",   "clr",
                                               "loco",  "rolloc", "col",     "ccoolloorr"};
  // The limit is the number of words, so only the cut-off can leave one out. The letters that
  // rolloc shares with color would allow 10/11, but only three line up, which gives 6/11 and falls
  // below 0.6.
  for (std::string_view word : words) {
    std::vector<std::size_t> expected;
    for (std::size_t i = 0; i < words.size(); ++i)
      if (similarity(words[i], word) >= 0.6)
        expected.push_back(i);
    std::vector<std::size_t> found = get_close_matches(word, words, words.size(), 0.6);
    // Matches come ranked by likeness, while the expected indices are ascending.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected) << word;
  }
}

} // namespace
} // namespace core
