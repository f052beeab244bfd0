/*
 * Checks a list of path pairs to be ignored, first in memory and then through its XML file. A pair
 * counts the same in either direction but is stored once, under one of its two texts as key, and
 * that choice decides the order of iteration and the nesting in the file. Most checks therefore
 * compare the full sequence of pairs, not just membership. Saving reports a failure by throwing,
 * while loading adds what it can read to the list and leaves the list alone when the file is
 * missing or broken.
 */
#include "core/selection/ignore_list.h"

#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using core::IgnoreList;
using testing_support::read_file;
using testing_support::TempDir;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Iteration goes key by key in the order the keys were first stored, and within a key in the order
// its partners were added. Comparing the result thus checks grouping and order as well as content.
Pairs pairs_of(const IgnoreList& list) {
  Pairs out;
  for (auto [first, second] : list)
    out.emplace_back(first, second);
  return out;
}

TEST(IgnoreList, IgnoringIsSymmetricAndStoredOnce) {
  IgnoreList list;
  EXPECT_TRUE(list.empty());
  list.Ignore("A", "B");
  EXPECT_TRUE(list.AreIgnored("A", "B"));
  EXPECT_TRUE(list.AreIgnored("B", "A"));
  EXPECT_FALSE(list.AreIgnored("A", "C"));
  list.Ignore("B", "A");
  list.Ignore("A", "B");
  EXPECT_EQ(list.size(), 1u);
  // The orientation given first stays; ignoring ("B", "A") later neither turns the pair round nor
  // adds a second one.
  EXPECT_EQ(pairs_of(list), (Pairs{{"A", "B"}}));
}

TEST(IgnoreList, PairGoesUnderAnExistingKeyElseUnderANewOne) {
  IgnoreList list;
  list.Ignore("A", "B");
  list.Ignore("C", "A"); // A is a key: stored as (A, C)
  list.Ignore("B", "D"); // B is no key and neither is D: new key B
  list.Ignore("E", "B"); // E is no key, B is: stored as (B, E)
  // F is added last but listed before the pairs of B, because it joins the existing key A.
  list.Ignore("A", "F");
  EXPECT_EQ(list.size(), 5u);
  EXPECT_EQ(pairs_of(list), (Pairs{{"A", "B"}, {"A", "C"}, {"A", "F"}, {"B", "D"}, {"B", "E"}}));
}

TEST(IgnoreList, RemoveFindsEitherOrientationAndDropsEmptyKeys) {
  IgnoreList list;
  list.Ignore("A", "B");
  list.Ignore("A", "C");
  list.Ignore("X", "Y");
  // Stored as (A, C), so the pair has to be looked up the other way round too.
  list.remove("C", "A");
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(pairs_of(list), (Pairs{{"A", "B"}, {"X", "Y"}}));
  list.remove("A", "B");
  EXPECT_EQ(pairs_of(list), (Pairs{{"X", "Y"}}));
  // A is gone as a key: a new pair with A is stored under the first text given.
  list.Ignore("B", "A");
  EXPECT_EQ(pairs_of(list), (Pairs{{"X", "Y"}, {"B", "A"}}));
}

TEST(IgnoreList, RemovingAPairThatIsNotStoredThrowsAndChangesNothing) {
  IgnoreList list;
  list.Ignore("A", "B");
  // Two different misses: here A is a key without C as partner, and in the next call neither text
  // is known.
  EXPECT_THROW(list.remove("A", "C"), std::invalid_argument);
  EXPECT_THROW(list.remove("C", "D"), std::invalid_argument);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_TRUE(list.AreIgnored("A", "B"));
}

TEST(IgnoreList, FilterKeepsThePairsInOrderAndRecounts) {
  IgnoreList list;
  list.Ignore("A", "B");
  list.Ignore("A", "gone");
  list.Ignore("C", "D");
  list.Ignore("gone", "E");
  // The predicate gets each pair in its stored orientation and true keeps it, so "gone" has to be
  // tested on both sides. Four pairs shrink to two, and size() must follow.
  list.Filter([](std::string_view first, std::string_view second) {
    return first != "gone" && second != "gone";
  });
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(pairs_of(list), (Pairs{{"A", "B"}, {"C", "D"}}));
  EXPECT_FALSE(list.AreIgnored("E", "gone"));

  list.Clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.begin(), list.end());
}

// Each side is changed after the copy, so storage shared between the two would show up in one of
// the results.
TEST(IgnoreList, CopiesAreIndependent) {
  IgnoreList list;
  list.Ignore("A", "B");
  IgnoreList copy = list;
  copy.Ignore("A", "C");
  copy.remove("A", "B");
  list.Ignore("D", "E");
  EXPECT_EQ(pairs_of(list), (Pairs{{"A", "B"}, {"D", "E"}}));
  EXPECT_EQ(pairs_of(copy), (Pairs{{"A", "C"}}));
}

TEST(IgnoreListFile, IsOneLineWithEscapesAndReadsBack) {
  TempDir dir;
  IgnoreList list;
  list.Ignore("/a&b/<c>", "/say \"hi\"");
  list.Ignore("/a&b/<c>", "/line\nfeed\ttab");
  list.Ignore("/x", "/y");
  auto file = dir / "ignore_list.xml";
  list.save_to_xml(file);
  // One outer element per key with its partners inside. Line feed and tab are written as character
  // references because an XML parser turns them into spaces when they stand literally in an
  // attribute.
  EXPECT_EQ(read_file(file), "<ignore_list>"
                             "<file path=\"/a&amp;b/&lt;c&gt;\">"
                             "<file path=\"/say &quot;hi&quot;\" />"
                             "<file path=\"/line&#10;feed&#09;tab\" />"
                             "</file>"
                             "<file path=\"/x\"><file path=\"/y\" /></file>"
                             "</ignore_list>");

  IgnoreList loaded;
  loaded.load_from_xml(file);
  EXPECT_EQ(pairs_of(loaded), pairs_of(list));
  EXPECT_TRUE(loaded.AreIgnored("/line\nfeed\ttab", "/a&b/<c>"));
}

TEST(IgnoreListFile, EmptyListWritesAnEmptyRoot) {
  TempDir dir;
  auto file = dir.create_file("ignore_list.xml", "old contents");
  IgnoreList().save_to_xml(file);
  // The old contents must be gone completely, not merely overwritten at the start.
  EXPECT_EQ(read_file(file), "<ignore_list />");
}

TEST(IgnoreListFile, WriteErrorPropagates) {
  TempDir dir;
  IgnoreList list;
  list.Ignore("A", "B");
  // The parent folder does not exist, and saving does not create it.
  EXPECT_THROW(list.save_to_xml(dir / "missing/ignore_list.xml"), std::system_error);
}

TEST(IgnoreListFile, ReadingToleratesWhatItDoesNotKnow) {
  struct Case {
    const char* name;
    const char* xml;
    Pairs expected;
  } cases[] = {
      {"another root name",
       R"(<whatever><file path="A"><file path="B" /></file></whatever>)",
       {{"A", "B"}}},
      {"empty outer path skips its inner elements",
       R"(<ignore_list><file path=""><file path="B" /></file><file path="C"><file path="D" /></file></ignore_list>)",
       {{"C", "D"}}},
      {"missing outer path", R"(<ignore_list><file><file path="B" /></file></ignore_list>)", {}},
      {"empty or missing inner path",
       R"(<ignore_list><file path="A"><file path="" /><file /><file path="B" /></file></ignore_list>)",
       {{"A", "B"}}},
      {"deeper elements and other names add nothing",
       R"(<ignore_list><other path="Q"><file path="R" /></other><file path="A"><file path="B"><file path="C" /></file><dir path="D" /></file></ignore_list>)",
       {{"A", "B"}}},
      {"outer element without inner ones", R"(<ignore_list><file path="A" /></ignore_list>)", {}},
      {"both orientations give one pair",
       R"(<ignore_list><file path="A"><file path="B" /></file><file path="B"><file path="A" /></file></ignore_list>)",
       {{"A", "B"}}},
      {"character references",
       R"(<l><file path="a&#10;b"><file path="c&#09;d&#13;" /></file></l>)",
       {{"a\nb", "c\td\r"}}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    auto file = dir.create_file("ignore_list.xml", c.xml);
    IgnoreList list;
    list.load_from_xml(file);
    EXPECT_EQ(pairs_of(list), c.expected) << c.name;
    // The size is checked apart from the pairs, so a skipped or repeated element must not be
    // counted either.
    EXPECT_EQ(list.size(), c.expected.size()) << c.name;
  }
}

TEST(IgnoreListFile, LoadingAddsToTheListAndTwiceChangesNothing) {
  TempDir dir;
  auto file = dir.create_file(
      "ignore_list.xml", R"(<ignore_list><file path="A"><file path="B" /></file></ignore_list>)");
  IgnoreList list;
  list.Ignore("X", "Y");
  list.load_from_xml(file);
  list.load_from_xml(file);
  // The pair already present keeps its place in front, and the second load finds A and B ignored
  // and adds nothing.
  EXPECT_EQ(pairs_of(list), (Pairs{{"X", "Y"}, {"A", "B"}}));
}

TEST(IgnoreListFile, MissingOrBrokenFileLeavesTheListAsItWas) {
  TempDir dir;
  // The pair (A, B) is complete before the text breaks off, yet it must not reach the list:
  // nothing may be added until the whole file has parsed.
  auto broken = dir.create_file("broken.xml", R"(<ignore_list><file path="A"><file path="B" />)");
  auto not_xml = dir.create_file("not.xml", "just some text");
  // The last entry is a folder, which exists but cannot be read as a file. In all four cases
  // loading has to return normally, since an exception would fail the test.
  for (const auto& file : {dir / "missing.xml", broken, not_xml, dir.path()}) {
    IgnoreList list;
    list.Ignore("X", "Y");
    list.load_from_xml(file);
    EXPECT_EQ(pairs_of(list), (Pairs{{"X", "Y"}})) << file.str();
  }
}

} // namespace
