#include "core/gui/prioritize_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_results_owner.h"

namespace {

using core::gui::CriterionPtr;
using core::gui::PrioritizeDialog;

// A criterion that prefers files whose name holds its text.
class NameCriterion : public core::gui::PrioritizationCriterion {
public:
  NameCriterion(std::string category, std::string text)
      : category_(std::move(category)), text_(std::move(text)) {}
  std::string display_value() const override { return text_; }
  std::string display() const override { return category_ + " (" + text_ + ")"; }
  tscommon::SortValue sort_key(core::File& file) const override {
    return std::string(file.name()).find(text_) == std::string::npos ? 1 : 0;
  }

private:
  std::string category_;
  std::string text_;
};

class Category : public core::gui::PrioritizationCategory {
public:
  Category(std::string name, std::vector<std::string> values)
      : name_(std::move(name)), values_(std::move(values)) {}
  std::string name() const override { return name_; }
  std::vector<CriterionPtr> criteria_list() const override {
    std::vector<CriterionPtr> out;
    for (const std::string& value : values_)
      out.push_back(std::make_shared<NameCriterion>(name_, value));
    return out;
  }

private:
  std::string name_;
  std::vector<std::string> values_;
};

struct ListView : tscommon::gui::GUISelectableListView {
  void refresh() override { ++refreshes; }
  void update_selection() override { ++updates; }
  int refreshes = 0;
  int updates = 0;
};

class PrioritizeDialogTest : public testing::Test {
protected:
  static std::vector<std::unique_ptr<core::gui::PrioritizationCategory>> categories() {
    std::vector<std::unique_ptr<core::gui::PrioritizationCategory>> out;
    out.push_back(std::make_unique<Category>("Kind", std::vector<std::string>{"jpg", "png"}));
    out.push_back(std::make_unique<Category>("Word", std::vector<std::string>{"A", "B", "C", "D"}));
    return out;
  }
  // The chosen list A, B, C, D.
  void choose_all_words() {
    dialog.category_list().select(1);
    dialog.criteria_list().select({0, 1, 2, 3});
    dialog.add_selected();
  }
  std::vector<std::string> chosen() { return dialog.prioritization_list().items(); }

  std::vector<core::KeyFunc> keys;
  PrioritizeDialog dialog{categories(), [this](const core::KeyFunc& key) { keys.push_back(key); }};
  core::gui::PrioritizeDialogView view;
};

TEST_F(PrioritizeDialogTest, OpeningSelectsTheFirstCategoryAndListsItsCriteria) {
  ListView categories_view, criteria_view;
  dialog.category_list().set_view(&categories_view);
  dialog.criteria_list().set_view(&criteria_view);
  dialog.set_view(&view);
  EXPECT_EQ(dialog.category_list().selected_index(), 0u);
  EXPECT_EQ(categories_view.updates, 1);
  EXPECT_EQ(dialog.criteria_list().items(), (std::vector<std::string>{"jpg", "png"}));
  EXPECT_EQ(criteria_view.refreshes, 2) << "on binding, then for the new criteria";

  dialog.add_selected();
  EXPECT_TRUE(chosen().empty()) << "nothing selected in the criteria";
  dialog.criteria_list().select(1);
  dialog.add_selected();
  dialog.add_selected();
  EXPECT_EQ(chosen(), (std::vector<std::string>{"Kind (png)", "Kind (png)"}));
}

TEST_F(PrioritizeDialogTest, MovingEntries) {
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
  for (const auto& c : cases) {
    dialog.prioritizations().clear();
    choose_all_words();
    dialog.prioritization_list().move_indexes(c.indexes, c.destination);
    std::vector<std::string> expected;
    for (const std::string& word : c.expected)
      expected.push_back("Word (" + word + ")");
    EXPECT_EQ(chosen(), expected) << "to " << c.destination;
  }
}

TEST_F(PrioritizeDialogTest, RemovingLeavesTheOthersInOrderAndNothingSelected) {
  choose_all_words();
  dialog.prioritization_list().select({0, 2});
  dialog.remove_selected();
  EXPECT_EQ(chosen(), (std::vector<std::string>{"Word (B)", "Word (D)"}));
  EXPECT_TRUE(dialog.prioritization_list().selected_indexes().empty());
}

TEST_F(PrioritizeDialogTest, TheKeyIsTheChosenCriteriaInTheirOrder) {
  dialog.perform_reprioritization();
  auto file = testing_support::make_file("/x/B.jpg");
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0](*file), tscommon::SortValue(std::vector<tscommon::SortValue>{}))
      << "an empty list ties every file";

  dialog.category_list().select(1);
  dialog.criteria_list().select({0, 1});
  dialog.add_selected();
  dialog.perform_reprioritization();
  EXPECT_EQ(keys[1](*file), tscommon::SortValue(std::vector<tscommon::SortValue>{1, 0}));
}

} // namespace
