/*
 * Checks a list of strings with a selection, first on its own and then with a view attached.
 * Whatever changes the contents also fits the selection to them, and the view must be told only
 * after that. The fake view therefore logs the model's selection as it stands inside each
 * callback, not just the callback's name.
 */
#include "tscommon/gui/gui_selectable_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes.h"

namespace {

using gui_testing::CallLog;
using tscommon::gui::GUISelectableList;
using tscommon::gui::GUISelectableListView;
using tscommon::gui::SelectableList;
using Indexes = std::vector<std::size_t>;
using Items = std::vector<std::string>;

// Logs each callback with the selection the model has at that moment.
class FakeView : public GUISelectableListView {
public:
  FakeView(const GUISelectableList& list, CallLog& log) : list_(list), log_(log) {}
  void refresh() override { log_.add("refresh " + selection()); }
  void update_selection() override { log_.add("update_selection " + selection()); }

private:
  std::string selection() const {
    std::string out = "[";
    // Comparing with back() to place the commas relies on the indexes being distinct; {0, 1} gives
    // "[0,1]".
    for (std::size_t index : list_.selected_indexes())
      out += std::to_string(index) + (index == list_.selected_indexes().back() ? "" : ",");
    return out + "]";
  }
  const GUISelectableList& list_;
  CallLog& log_;
};

TEST(SelectableList, ChangesOfTheContentsFitTheSelection) {
  SelectableList list({"a", "b", "c", "d", "e"});
  list.set_selected_index(4);
  // Index 4 no longer exists among two items, so the last one, 1, is selected.
  list.set_items({"x", "y"});
  EXPECT_EQ(list.selected_indexes(), Indexes{1});
  list.set_items({});
  EXPECT_TRUE(list.selected_indexes().empty());

  list.set_items({"a", "b", "c", "d"});
  list.set_selected_indexes({1, 3});
  // The end is exclusive: this removes "c" and "d", so index 3 is dropped and 1 stays.
  list.erase(2, 4);
  EXPECT_EQ(list.selected_indexes(), Indexes{1});
  EXPECT_EQ(list.items(), (Items{"a", "b"}));
  list.replace(0, 1, {"p", "q", "r"});
  EXPECT_EQ(list.items(), (Items{"p", "q", "r", "b"}));
  // An index past the end appends.
  list.insert(99, "z");
  EXPECT_TRUE(list.remove("q"));
  EXPECT_FALSE(list.remove("nope"));
  EXPECT_EQ(list.items(), (Items{"p", "r", "b", "z"}));
}

TEST(SelectableList, SearchByPrefixIgnoresLetterCase) {
  struct Case {
    Items items;
    const char* prefix;
    std::optional<std::size_t> expected;
  };
  // The first match wins, so "AB" finds "abc" at 1. The accented and "ß" items need Unicode case
  // folding, where "ß" equals "ss"; lowercasing ASCII would miss them. An empty prefix matches the
  // first item.
  const Case cases[] = {
      {{"xyz", "abc", "abd"}, "AB", 1}, {{"xyz", "abc"}, "q", std::nullopt},
      {{}, "a", std::nullopt},          {{"eta", "Été"}, "éT", 1},
      {{"Straße"}, "STRASS", 0},        {{"b", "a"}, "", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SelectableList(c.items).search_by_prefix(c.prefix), c.expected) << c.prefix;
}

TEST(GUISelectableList, TheViewIsRefreshedOnBindingAndChangesAndFollowsSelections) {
  CallLog log;
  GUISelectableList list({"a", "b", "c"});
  FakeView view(list, log);
  list.set_selected_index(2);
  list.set_view(&view);
  list.select({0, 1});
  list.set_selected_index(2); // an assignment echoes nothing
  // Only "a" is left, so the silently assigned index 2 becomes 0 before the refresh is logged.
  list.erase(1, 3);
  EXPECT_EQ(log.take(), (Items{"refresh [2]", "update_selection [0,1]", "refresh [0]"}))
      << "the view sees the selection already fitted";
  list.set_view(nullptr);
}

} // namespace
