/*
 * Tests the adapters that tie a selectable list to a combo box and to a list view. A test changes
 * either side and then looks at the other, while RecordingList notes what goes through
 * _update_selection. Assigning with set_selected_index or set_selected_indexes leaves no record,
 * whereas select() and a choice made in the widget leave one each, so a further entry means that
 * the widget's reaction came back to the list.
 */
#include "qtlib/selectable_list.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QItemSelectionModel>
#include <QListView>
#include <QTest>

#include "support/model_check.h"
#include "tscommon/gui/gui_selectable_list.h"

namespace {

using Indexes = std::vector<std::size_t>;

// Records every selection it passes on, so that an echo from the widget shows.
class RecordingList : public tscommon::gui::GUISelectableList {
public:
  using GUISelectableList::GUISelectableList;
  std::vector<Indexes> passed_on;

protected:
  void _update_selection() override {
    // Recorded before the base class runs, so an echo set off by its work would stand as a second
    // entry after the original one.
    passed_on.push_back(selected_indexes());
    GUISelectableList::_update_selection();
  }
};

TEST(SelectableListAdapters, KeepQtsModelContractThroughChanges) {
  RecordingList list({"a", "b", "c"});
  QComboBox combo;
  qtlib::ComboboxModel combo_adapter(list, combo);
  RecordingList other({"x"});
  QListView view;
  qtlib::ListviewModel view_adapter(other, view);
  // Both lists change in each round, but the check watches one adapter at a time. The second round
  // starts from the items that the first one left.
  for (QAbstractItemModel* adapter :
       std::vector<QAbstractItemModel*>{&combo_adapter, &view_adapter}) {
    testing_support::ModelCheck check(adapter);
    list.append("d");
    list.set_items({"p", "q"});
    list.erase(0, 2);
    other.set_items({"y", "z"});
    other.insert(1, "w");
    EXPECT_EQ(check.failures(), std::vector<std::string>{});
  }
  // The last changes set "y" and "z" and put "w" in between, so row 1 is "w".
  EXPECT_EQ(view_adapter.index(1).data(), QStringLiteral("w"));
  EXPECT_EQ(view_adapter.index(1).data(Qt::EditRole), QStringLiteral("w"));
  EXPECT_FALSE(view_adapter.index(1).data(Qt::ToolTipRole).isValid());
  // A list is flat: an item taken as a parent has no rows.
  EXPECT_EQ(view_adapter.rowCount(view_adapter.index(0)), 0);
}

TEST(ComboboxModel, FollowsTheModelAndPassesOnlyTheUsersChoiceOn) {
  RecordingList list({"a", "b", "c"});
  list.set_selected_index(2);
  QComboBox combo;
  qtlib::ComboboxModel adapter(list, combo);
  EXPECT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.currentIndex(), 2);

  combo.setCurrentIndex(1); // as the user's choice in the pop-up does
  // The index 2 assigned before the adapter was made is not in the record, and the user's choice
  // is there once.
  EXPECT_EQ(list.passed_on, (std::vector<Indexes>{{1}}));

  list.select(0);
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_EQ(list.passed_on, (std::vector<Indexes>{{1}, {0}}));
}

TEST(ComboboxModel, AResetDoesNotPassTheComboBoxsOwnCurrentItemOn) {
  RecordingList list;
  QComboBox combo;
  qtlib::ComboboxModel adapter(list, combo);
  // The combo box points at the first item once it has some; the model chose nothing.
  list.set_items({"a", "b"});
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_EQ(list.selected_index(), std::nullopt);
  EXPECT_TRUE(list.passed_on.empty());

  list.set_selected_index(1);
  list.set_items({"x", "y", "z"}); // the selection stays at 1
  // A model reset disturbs the combo box's own current item, so the adapter has to put row 1 back
  // without this counting as a choice of the user.
  EXPECT_EQ(combo.currentIndex(), 1);
  EXPECT_TRUE(list.passed_on.empty());
}

TEST(ListviewModel, SelectionsTravelBothWaysWithoutEcho) {
  RecordingList list({"a", "b", "c", "d", "e"});
  list.set_selected_indexes({0, 2});
  QListView view;
  view.setSelectionMode(QAbstractItemView::ExtendedSelection);
  view.resize(200, 300);
  qtlib::ListviewModel adapter(list, view);
  view.show();

  auto selected_rows = [&] {
    std::vector<int> rows;
    for (const QModelIndex& index : view.selectionModel()->selectedRows())
      rows.push_back(index.row());
    // The selection model lists rows in the order of its ranges, which need not be the order of
    // the rows.
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  EXPECT_EQ(selected_rows(), (std::vector<int>{0, 2}));
  EXPECT_EQ(view.currentIndex().row(), 0);
  EXPECT_TRUE(list.passed_on.empty());

  // Control adds row 3 to the rows 0 and 2 already selected, and the list receives the whole new
  // selection in one step. The view is shown beforehand so that the row has a place to click on.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier,
                    view.visualRect(adapter.index(3)).center());
  EXPECT_EQ(list.passed_on, (std::vector<Indexes>{{0, 2, 3}}));

  list.select({4});
  EXPECT_EQ(selected_rows(), (std::vector<int>{4}));
  EXPECT_EQ(view.currentIndex().row(), 4);
  list.set_items({"p", "q"}); // the selection is fitted to the last item
  // Row 4 was selected and two items are left, so the selection becomes row 1. It reaches the view
  // but is not recorded, as the last line shows.
  EXPECT_EQ(selected_rows(), (std::vector<int>{1}));
  EXPECT_EQ(list.passed_on, (std::vector<Indexes>{{0, 2, 3}, {4}}));
}

} // namespace
