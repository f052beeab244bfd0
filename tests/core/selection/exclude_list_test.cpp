/*
 * Checks which names and paths a list of regular expressions excludes, how its entries are added,
 * enabled, renamed and removed, and how it is saved to XML and loaded. Adding an expression lists
 * it at the top but does not enable it; marking it does, and only enabled expressions reach the
 * compiled patterns that the helpers below test against. Those patterns come in three sets, for
 * files, for folders and for whole paths, and are asked for again after each change. The list has
 * two forms, ExcludeList and ExcludeDict, each able to join its expressions into one pattern or
 * test them one by one, and the tests hold all four combinations to the same decisions.
 */
#include "core/selection/exclude_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/xml_escapes.h"
#include "tscommon/log.h"

namespace {

using core::ExcludeDict;
using core::ExcludeList;
using testing_support::LogCapture;
using testing_support::TempDir;

// Gives the entries in list order, as pairs of mark and text that EXPECT_EQ can compare.
std::vector<std::pair<bool, std::string>> items(const ExcludeList& list) {
  std::vector<std::pair<bool, std::string>> out;
  for (auto [enabled, regex] : list)
    out.emplace_back(enabled, regex);
  return out;
}

// Fetches the patterns anew on each call, so a change to the list shows in the next answer.
bool excludes_name(ExcludeList& list, std::string_view name) {
  const auto& patterns = list.patterns()->files;
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const core::RegexPtr& p) { return p->matches(name); });
}

// Uses the path patterns, which hold the expressions that contain a path separator.
bool excludes_path(ExcludeList& list, std::string_view path) {
  const auto& patterns = list.patterns()->paths;
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const core::RegexPtr& p) { return p->matches(path); });
}

// add() alone leaves an expression disabled, so it takes mark() as well before it excludes
// anything.
void add_enabled(ExcludeList& list, const std::string& regex) {
  list.add(regex);
  list.mark(regex);
}

// Both forms in both modes must decide alike.
std::vector<std::unique_ptr<ExcludeList>> every_form() {
  // Two classes times two modes. Pointers to the base let the tests run the same steps on all
  // four.
  std::vector<std::unique_ptr<ExcludeList>> forms;
  forms.push_back(std::make_unique<ExcludeList>());
  forms.push_back(std::make_unique<ExcludeList>(/*union_regex=*/false));
  forms.push_back(std::make_unique<ExcludeDict>());
  forms.push_back(std::make_unique<ExcludeDict>(/*union_regex=*/true));
  return forms;
}

TEST(ExcludeList, FormsDefaultToTheirModes) {
  // A default-constructed ExcludeList joins its expressions; an ExcludeDict tests them one by one.
  EXPECT_TRUE(ExcludeList().union_regex());
  EXPECT_FALSE(ExcludeDict().union_regex());
}

TEST(ExcludeList, MissingFileGivesTheDefaultsEnabled) {
  TempDir dir;
  LogCapture log;
  ExcludeDict list;
  list.load_from_xml(dir / "exclude_list.xml");
  EXPECT_TRUE(log.has("WARNING Error while loading " + (dir / "exclude_list.xml").str() + ": "));
  std::vector<std::pair<bool, std::string>> expected;
  // Expected in reverse, because each default is added at the top and the last one added ends up
  // first.
  for (auto it = core::DEFAULT_EXCLUDE_REGEXES.rbegin(); it != core::DEFAULT_EXCLUDE_REGEXES.rend();
       ++it)
    expected.emplace_back(true, std::string(*it));
  EXPECT_EQ(items(list), expected);
  EXPECT_EQ(items(list).front().second, R"(^\..*)");
  EXPECT_EQ(list.mark_count(), 6u);
}

TEST(ExcludeList, DecidesNamesAndPathsAlikeInEveryForm) {
  // The text with the byte \xff is split into two literals because a, b and c are hex digits and
  // would otherwise be read as part of the escape.
  struct Case {
    const char* text;
    bool is_path;
    bool excluded;
  } cases[] = {
      {"Thumbs.db", false, false}, // case-sensitive
      {"thumbs.db", false, true},
      {"thumbs.dbx", false, false}, // "$" ends it
      {".hidden", false, true},
      {".Trash-1000", false, true},
      {"$Recycle.Bin", false, true},
      {"desktop.ini", false, true},
      {"abcdef.txt", false, true}, // "abc": a match at the start suffices
      {"xabc", false, false},
      {"\xff"
       "abc",
       false, false}, // not UTF-8, and no crash
      {".\xff", false, true},
      {"/tmp/x", true, true},
      {"/var/tmp/x", true, false},
      {"tmp", false, true}, // "^tmp" is a file pattern
  };
  for (auto& list : every_form()) {
    list->restore_defaults();
    // Has no anchor, yet excludes "abcdef.txt" and not "xabc", as matching starts at the beginning
    // of the name.
    add_enabled(*list, "abc");
    add_enabled(*list, "^/tmp/.*");
    add_enabled(*list, "^tmp");
    for (const auto& c : cases) {
      const bool got = c.is_path ? excludes_path(*list, c.text) : excludes_name(*list, c.text);
      EXPECT_EQ(got, c.excluded) << c.text << " union=" << list->union_regex();
    }
    // The same text is excluded when tested as a path, so the two sets of patterns must not mix.
    EXPECT_FALSE(excludes_name(*list, "/tmp/x")) << "path patterns stay out of the name test";
  }
}

TEST(ExcludeList, PathSeparatorSortsExpressions) {
  EXPECT_TRUE(core::has_path_separator("^/tmp/.*"));
  EXPECT_FALSE(core::has_path_separator("^tmp"));
  ExcludeDict list;
  add_enabled(list, "^/tmp/.*");
  add_enabled(list, "^tmp");
  ASSERT_EQ(list.patterns()->paths.size(), 1u);
  EXPECT_EQ(list.patterns()->paths[0]->pattern(), "^/tmp/.*");
  ASSERT_EQ(list.patterns()->files.size(), 1u);
  EXPECT_EQ(list.patterns()->files[0]->pattern(), "^tmp");
  // Folders are tested against both expressions, the one with a separator and the one without.
  EXPECT_EQ(list.patterns()->folders.size(), 2u);
}

TEST(ExcludeList, UnionKeepsEachExpressionToItself) {
  ExcludeList list; // union mode
  // An inline option must not leak into the next alternative; a trailing \Q cannot be combined
  // at all, so the list falls back to testing one by one.
  add_enabled(list, "(?i)abc");
  add_enabled(list, "xyz");
  EXPECT_TRUE(excludes_name(list, "ABC"));
  EXPECT_FALSE(excludes_name(list, "XYZ"));
  // Two enabled expressions give a single pattern, which shows that the joined form is in use here
  // and not the fallback.
  EXPECT_EQ(list.patterns()->folders.size(), 1u);
  // \Q quotes everything after it, so in a joined pattern it would swallow the alternatives that
  // follow.
  add_enabled(list, R"(q\Q.*)");
  EXPECT_TRUE(excludes_name(list, "q.*"));
  // "qq" would match if the ".*" after \Q still worked as a wildcard instead of as literal text.
  EXPECT_FALSE(excludes_name(list, "qq"));
  // The expressions added earlier must go on working after the fallback.
  EXPECT_TRUE(excludes_name(list, "xyz"));
  // With nothing enabled there must be no pattern at all, as an empty joined one would match every
  // name.
  list.mark_none();
  EXPECT_TRUE(list.patterns()->folders.empty());
  EXPECT_TRUE(list.patterns()->files.empty());
}

TEST(ExcludeList, AddRefusesDuplicatesForbiddenAndBrokenExpressions) {
  ExcludeDict list;
  list.add("abc");
  // Caught by hand instead of with EXPECT_THROW, because the message is checked too. FAIL()
  // reports the case in which nothing is thrown.
  try {
    list.add("abc");
    FAIL();
  } catch (const core::AlreadyThereError& e) {
    EXPECT_STREQ(e.what(), "Expression is already in excluded list.");
  }
  // Expressions this broad would exclude nearly everything, or are empty, so add() refuses them by
  // their exact text.
  for (std::string_view forbidden :
       {"", ".*", R"(\/.*)", R"(.*\/.*)", R"(.*\\\\.*)", R"(.*\..*)"}) {
    try {
      list.add(std::string(forbidden));
      FAIL() << forbidden;
    } catch (const core::ForbiddenExpressionError& e) {
      EXPECT_STREQ(e.what(), "Forbidden (dangerous) expression.");
    }
  }
  EXPECT_THROW(list.add("(abc"), tscommon::RegexError);
  // None of the refused expressions may leave an entry behind; "abc" is the one that remains.
  EXPECT_EQ(list.size(), 1u);
  EXPECT_FALSE(list.is_marked("abc")) << "add does not enable";
}

TEST(ExcludeList, ForcedBrokenExpressionStaysListedAndCannotBeEnabled) {
  ExcludeDict list;
  // Forcing lets an expression that does not compile into the list, so that it can be shown with
  // its error and corrected.
  list.add("(abc", /*forced=*/true);
  EXPECT_TRUE(list.contains("(abc"));
  EXPECT_FALSE(list.is_markable("(abc"));
  EXPECT_EQ(list.error("(abc"), "missing closing parenthesis");
  EXPECT_EQ(list.get_compiled("(abc"), nullptr);
  // mark() reports the refusal by returning false and leaves the count at 0, so callers have to
  // check its result.
  EXPECT_FALSE(list.mark("(abc"));
  EXPECT_EQ(list.mark_count(), 0u);
  list.add("ok");
  // An expression that compiles has no error, which is nullopt and not an empty text.
  EXPECT_EQ(list.error("ok"), std::nullopt);
  EXPECT_NE(list.get_compiled("ok"), nullptr);
}

TEST(ExcludeList, LookupsOfUnknownTextsDifferByForm) {
  ExcludeList list;
  try {
    list["nope"];
    FAIL();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Key nope is not in exclusion list.");
  }
  // ExcludeList ignores the removal of an unknown text, while ExcludeDict below throws.
  list.remove("nope"); // nothing happens
  ExcludeDict dict;
  EXPECT_THROW(dict["nope"], std::out_of_range);
  EXPECT_THROW(dict.remove("nope"), std::out_of_range);
  // Questions about an unknown text do not throw in ExcludeDict, unlike its lookup and removal.
  EXPECT_FALSE(dict.is_markable("nope"));
  EXPECT_EQ(dict.error("nope"), std::nullopt);
}

TEST(ExcludeList, RemovedExpressionAddedAgainExcludesAgain) {
  ExcludeDict list;
  add_enabled(list, "abc");
  // Held across the removal, to compare with the pattern given after the text is added again.
  auto pattern = list.get_compiled("abc");
  list.remove("abc");
  EXPECT_FALSE(excludes_name(list, "abcd"));
  // Removing an enabled expression has to take its mark along, or the count would include an entry
  // that is gone.
  EXPECT_EQ(list.mark_count(), 0u);
  add_enabled(list, "abc");
  EXPECT_TRUE(excludes_name(list, "abcd"));
  EXPECT_EQ(list.get_compiled("abc"), pattern) << "each text is compiled once per list";
}

TEST(ExcludeList, DisablingOneExpressionLeavesItsPrefixSibling) {
  ExcludeDict list;
  add_enabled(list, "^a");
  add_enabled(list, "^ab");
  // "^a" is the beginning of "^ab", so taking patterns out by a partial comparison of their texts
  // would hit both.
  list.unmark("^a");
  ASSERT_EQ(list.patterns()->folders.size(), 1u);
  EXPECT_EQ(list.patterns()->folders[0]->pattern(), "^ab");
  EXPECT_FALSE(excludes_name(list, "ax"));
  EXPECT_TRUE(excludes_name(list, "abx"));
}

TEST(ExcludeList, RenameKeepsThePlaceAndTheMarkWhenItCan) {
  // Renaming onto a text already in the list merges the two: the old entry goes, the other keeps
  // its place and takes over the mark if either was enabled. A new text that does not compile
  // stays listed but loses the mark.
  struct Case {
    const char* name;
    std::string from;
    std::string to;
    std::vector<std::pair<bool, std::string>> expected;
  } cases[] = {
      {"enabled to valid", "^b", "^z", {{false, "^c"}, {true, "^z"}, {false, "^a"}}},
      {"enabled to broken", "^b", "(z", {{false, "^c"}, {false, "(z"}, {false, "^a"}}},
      {"onto an existing text", "^b", "^a", {{false, "^c"}, {true, "^a"}}},
      {"disabled onto an enabled text", "^c", "^b", {{true, "^b"}, {false, "^a"}}},
      {"same text", "^b", "^b", {{false, "^c"}, {true, "^b"}, {false, "^a"}}},
      {"unknown text", "^q", "^z", {{false, "^c"}, {true, "^b"}, {false, "^a"}}},
  };
  for (const auto& c : cases) {
    ExcludeDict list;
    // New entries go to the top, so each case starts from "^c", "^b" (enabled), "^a".
    list.add("^a");
    add_enabled(list, "^b");
    list.add("^c");
    list.rename(c.from, c.to);
    EXPECT_EQ(items(list), c.expected) << c.name;
    // The old text's pattern never outlives it.
    EXPECT_EQ(excludes_name(list, c.from.substr(1) + "x"), list.is_marked(c.from)) << c.name;
    std::size_t enabled = 0;
    for (const auto& [on, regex] : c.expected)
      enabled += on;
    // ExcludeDict keeps one pattern for each enabled expression by default, so a stale or doubled
    // one would show in the count.
    EXPECT_EQ(list.patterns()->folders.size(), enabled) << c.name;
  }
}

TEST(ExcludeList, RestoreDefaultsEnablesDefaultsOnly) {
  ExcludeDict list;
  // Two defaults are added by hand and left disabled, one on either side of "mine". Restoring
  // enables them where they stand, and "mine" stays listed but loses its mark.
  list.add(R"(^desktop\.ini$)");
  add_enabled(list, "mine");
  list.add(R"(^thumbs\.db$)");
  list.restore_defaults();
  // Missing defaults go to the top, the last added first; present ones keep their places.
  std::vector<std::pair<bool, std::string>> expected = {
      {true, R"(^\..*)"},          {true, R"(^\$Recycle\.Bin$)"}, {true, R"(^\.Trash\-.*)"},
      {true, R"(^\.DS_Store$)"},   {true, R"(^thumbs\.db$)"},     {false, "mine"},
      {true, R"(^desktop\.ini$)"},
  };
  EXPECT_EQ(items(list), expected);
}

TEST(ExcludeList, SaveAndLoadRestoreOrderAndMarks) {
  TempDir dir;
  for (auto& list : every_form()) {
    list->add("A");
    add_enabled(*list, "B");
    list->add("C");
    auto file = dir / "exclude_list.xml";
    list->save_to_xml(file);
    // The file lists the oldest entry first, the reverse of the list itself. Loading adds each
    // entry at the top, which brings back the order C, B, A.
    EXPECT_EQ(testing_support::read_file(file),
              "<exclude_list><exclude regex=\"A\" marked=\"n\" />"
              "<exclude regex=\"B\" marked=\"y\" />"
              "<exclude regex=\"C\" marked=\"n\" /></exclude_list>");
    // Loaded into an ExcludeDict whichever form saved it, so the file must not depend on the form.
    ExcludeDict loaded;
    loaded.load_from_xml(file);
    EXPECT_EQ(items(loaded),
              (std::vector<std::pair<bool, std::string>>{{false, "C"}, {true, "B"}, {false, "A"}}));
  }
}

TEST(ExcludeList, FileBytesEscapeSpecialCharacters) {

  TempDir dir;
  for (const auto& c : testing_support::xml_escape_cases()) {
    ExcludeDict list;
    // The text is enabled too, so each case has to be a valid expression as well as a text that
    // needs escaping.
    add_enabled(list, c.text);
    auto file = dir / "exclude_list.xml";
    list.save_to_xml(file);
    EXPECT_EQ(testing_support::read_file(file),
              "<exclude_list><exclude regex=\"" + c.written + "\" marked=\"y\" /></exclude_list>");
    // Reading back must give the original text, not its escaped form, and keep the mark.
    ExcludeDict loaded;
    loaded.load_from_xml(file);
    EXPECT_EQ(items(loaded), (std::vector<std::pair<bool, std::string>>{{true, c.text}}));
  }
}

TEST(ExcludeList, LoadingNeverStopsOnBadContent) {
  LogCapture log;
  // The name of the outermost element does not matter, but entries count only directly below it
  // and only as "exclude": "^nested" and "^other" are passed over.
  std::istringstream in("<whatever>"
                        "<exclude regex=\"(broken\" marked=\"y\" />"
                        "<exclude regex=\".*\" marked=\"y\" />"
                        "<exclude regex=\"\" marked=\"y\" />"
                        "<exclude marked=\"y\" />"
                        "<other regex=\"^other\" marked=\"y\" />"
                        "<group><exclude regex=\"^nested\" marked=\"y\" /></group>"
                        "<exclude regex=\"^ok\" marked=\"y\" />"
                        "<exclude regex=\"^off\" />"
                        "<exclude regex=\"^ok\" marked=\"n\" />"
                        "</whatever>");
  ExcludeDict list;
  list.load_from_xml(in);
  // The last entry read is on top. "(broken" is listed but disabled despite its mark, "^off" has
  // no mark and counts as disabled, and the second "^ok" does not undo the mark of the first.
  EXPECT_EQ(items(list), (std::vector<std::pair<bool, std::string>>{
                             {false, "^off"}, {true, "^ok"}, {false, "(broken"}}));
  EXPECT_EQ(list.error("(broken"), "missing closing parenthesis");
  EXPECT_TRUE(log.has("WARNING Forbidden (dangerous) regex \".*\""));
  EXPECT_TRUE(log.has("ERROR Regex \"^ok\" loaded from XML was already present in the list."));
}

TEST(ExcludeList, BrokenFileRestoresTheDefaults) {
  // Nothing at all, a file cut off before its end tag, and text that is not XML.
  for (std::string text : {"", "<exclude_list><exclude regex=\"^a\" marked=\"y\" />", "not xml"}) {
    LogCapture log;
    std::istringstream in(text);
    ExcludeDict list;
    list.load_from_xml(in);
    EXPECT_EQ(list.size(), 6u) << text;
    EXPECT_EQ(list.mark_count(), 6u) << text;
    // "^a" could be read before the error, but nothing from a broken file is kept alongside the
    // defaults.
    EXPECT_FALSE(list.contains("^a")) << text;
    EXPECT_TRUE(log.has("Error while loading")) << text;
  }
}

TEST(ExcludeList, WriteFailureReachesTheCaller) {
  TempDir dir;
  ExcludeDict list;
  // Loading falls back to the defaults, whereas a save that fails has to be reported, as the
  // changes would be lost.
  EXPECT_THROW(list.save_to_xml(dir / "missing/exclude_list.xml"), std::system_error);
}

} // namespace
