/*
 * Checks the dialog that picks new reference files for the duplicate groups. Selecting a category
 * fills the list of criteria, adding the selected criteria appends them to the list of chosen
 * ones, and accepting applies that list from top to bottom to the coordinator's results. The
 * fixture therefore installs its groups before it creates the dialog. Three list views write into
 * one shared log, so that the order of callbacks across the lists can be checked.
 */
#include "core/gui/prioritize_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_fixture.h"

namespace {

using core::gui::PrioritizeDialog;
using gui_testing::AppFixture;
using gui_testing::make_group;

// A list view that records its callbacks in order.
struct ListView : tscommon::gui::GUISelectableListView {
  ListView(std::vector<std::string>& into, std::string list) : log(&into), name(std::move(list)) {}
  void refresh() override { log->push_back(name + " refresh"); }
  void update_selection() override { log->push_back(name + " update_selection"); }
  std::vector<std::string>* log;
  std::string name;
};

class PrioritizeDialogTest : public AppFixture {
protected:
  PrioritizeDialogTest() {
    // In the first group the kinds differ and so do the sizes 10, 30 and 20, so criteria can
    // change its reference. In the second both files are png of size 5, a tie for Kind and for
    // Size.
    set_groups({make_group({file("/a/x.png", 10), file("/b/y.jpg", 30), file("/c/z.jpg", 20)}),
                make_group({file("/d/u.png", 5), file("/e/v.png", 5)})});
    dialog = app.create_prioritize_dialog();
    dialog->category_list().set_view(&categories_view);
    dialog->criteria_list().set_view(&criteria_view);
    dialog->prioritization_list().set_view(&chosen_view);
    // Drops what attaching the list views caused, so the log holds only the callbacks that come
    // from opening the dialog.
    log.clear();
    dialog->set_view(&view_of_dialog);
  }
  ~PrioritizeDialogTest() override {
    dialog->set_view(nullptr);
    dialog->category_list().set_view(nullptr);
    dialog->criteria_list().set_view(nullptr);
    dialog->prioritization_list().set_view(nullptr);
  }

  // Chooses the criteria at `positions` of the category at `category`.
  void choose(std::size_t category, std::vector<std::size_t> positions) {
    // The order matters: selecting a category replaces the list of criteria, and `positions`
    // refers to that new list.
    dialog->category_list().select(category);
    dialog->criteria_list().select(std::move(positions));
    dialog->add_selected();
  }
  std::vector<std::string> chosen() const { return dialog->prioritization_list().items(); }
  std::vector<core::FilePtr> references() {
    std::vector<core::FilePtr> refs;
    for (const core::GroupPtr& group : app.results().groups())
      refs.push_back(group->ref());
    return refs;
  }

  // Comes before the list views, which keep a pointer to it. The dialog is the last member, so it
  // is destroyed first, while the views and the log still exist.
  std::vector<std::string> log;
  ListView categories_view{log, "categories"};
  ListView criteria_view{log, "criteria"};
  ListView chosen_view{log, "chosen"};
  core::gui::PrioritizeDialogView view_of_dialog;
  std::unique_ptr<PrioritizeDialog> dialog;
};

TEST_F(PrioritizeDialogTest, OpeningSelectsTheFirstCategoryAndListsItsCriteria) {
  EXPECT_EQ(dialog->category_list().items(),
            (std::vector<std::string>{"Kind", "Folder", "Filename", "Size", "Modification"}));
  EXPECT_EQ(dialog->category_list().selected_index(), 0u);
  EXPECT_EQ(dialog->criteria_list().items(), (std::vector<std::string>{"jpg", "png"}));
  // The criteria are filled before the category list reports its selection, so a view that reacts
  // to the selection already finds them.
  EXPECT_EQ(log, (std::vector<std::string>{"criteria refresh", "categories update_selection"}));

  dialog->add_selected();
  EXPECT_TRUE(chosen().empty()) << "nothing selected in the criteria";
  choose(0, {1});
  choose(3, {0, 1});
  // The same criterion is added a second time on purpose: the chosen list keeps duplicates and
  // does not merge or refuse them.
  choose(0, {1});
  EXPECT_EQ(chosen(), (std::vector<std::string>{"Kind (png)", "Size (Highest)", "Size (Lowest)",
                                                "Kind (png)"}));
  EXPECT_EQ(log.back(), "chosen refresh");
}

TEST_F(PrioritizeDialogTest, MovingEntries) {
  // The destination counts in the list without the moved entries: taking A out of A B C D leaves B
  // C D, and position 2 gives B C A D. Moved entries keep their list order, so {3, 2} puts C
  // before D. A destination of 99 means the end, and the index 7, which does not exist, is
  // ignored.
  const struct {
    std::vector<std::size_t> indexes;
    std::size_t destination;
    std::vector<std::string> expected;
  } cases[] = {
      {{0}, 2, {"B", "C", "A", "D"}},
      {{3, 2}, 0, {"C", "D", "A", "B"}},
      {{1}, 99, {"A", "C", "D", "B"}},
      {{0, 7}, 1, {"B", "A", "C", "D"}},
  };
  // The Filename criteria stand for A, B, C and D.
  const std::map<std::string, std::string> letter{{"Filename (Ends with number)", "A"},
                                                  {"Filename (Doesn't end with number)", "B"},
                                                  {"Filename (Longest)", "C"},
                                                  {"Filename (Shortest)", "D"}};
  for (const auto& c : cases) {
    // Each case starts again from A B C D; without this the entries of earlier cases would pile
    // up.
    dialog->prioritizations().clear();
    choose(2, {0, 1, 2, 3});
    dialog->prioritization_list().move_indexes(c.indexes, c.destination);
    std::vector<std::string> letters;
    for (const std::string& text : chosen())
      letters.push_back(letter.at(text));
    EXPECT_EQ(letters, c.expected) << "to " << c.destination;
  }
}

TEST_F(PrioritizeDialogTest, RemovingLeavesTheOthersInOrderAndNothingSelected) {
  choose(2, {0, 1, 2, 3});
  dialog->prioritization_list().select({0, 2});
  dialog->remove_selected();
  // Positions 0 and 2 refer to the list before the removal. Taking out 0 first and then 2 of what
  // remained would have removed the wrong second entry.
  EXPECT_EQ(chosen(), (std::vector<std::string>{"Filename (Doesn't end with number)",
                                                "Filename (Shortest)"}));
  EXPECT_TRUE(dialog->prioritization_list().selected_indexes().empty());
}

TEST_F(PrioritizeDialogTest, AcceptingReordersTheGroupsByTheChosenCriteriaInTheirOrder) {
  const std::vector<core::FilePtr> before = references();
  // With nothing chosen, accepting is still allowed: it reports zero changed groups and leaves the
  // references alone.
  dialog->perform_reprioritization();
  EXPECT_EQ(view.messages.back(), "0 duplicate groups were changed by the re-prioritization.");
  EXPECT_EQ(references(), before);

  // Kind (jpg) first, Size (Lowest) breaking its ties: the smaller of the two jpg files.
  choose(0, {0});
  choose(3, {1});
  dialog->perform_reprioritization();
  EXPECT_EQ(view.messages.back(), "1 duplicate groups were changed by the re-prioritization.");
  // jpg leaves y.jpg with 30 and z.jpg with 20, and the lowest size picks z.jpg. x.png is smaller
  // still at 10, but it has already lost on Kind.
  EXPECT_EQ(references()[0]->path().str(), "/c/z.jpg");
  EXPECT_EQ(references()[1], before[1]) << "sizes tie and no jpg: the order stays";

  // The criteria keep working once the dialog's lists moved on.
  dialog->prioritization_list().move_indexes({1}, 0);
  // Replaces the displayed criteria with those of Folder, so the chosen entries must not depend on
  // the list they were picked from.
  dialog->category_list().select(1);
  dialog->perform_reprioritization();
  // Size (Lowest) now comes before Kind (jpg), so x.png with 10 wins outright and the kind no
  // longer matters.
  EXPECT_EQ(references()[0]->path().str(), "/a/x.png");
}

} // namespace
