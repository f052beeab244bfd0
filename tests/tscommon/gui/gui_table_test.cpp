/*
 * Drives an editable table through binding, refreshing, sorting, adding, cancelling, saving and
 * deleting, and checks both its state and the order of its callbacks. The table rebuilds its rows
 * from `source` through _fill, so a test changes the data and then calls refresh. Table and view
 * write to one shared log, which is what makes their relative order visible. Most tests start with
 * bind(), which fills the table and empties the log.
 */
#include "tscommon/gui/gui_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fakes.h"

namespace {

using gui_testing::CallLog;
using gui_testing::names;
using gui_testing::TestRow;
using tscommon::gui::GUITable;
using tscommon::gui::GUITableView;
using tscommon::gui::Row;
using tscommon::gui::SortDescriptor;
using Indexes = std::vector<std::size_t>;
using Names = std::vector<std::string>;

class FakeView : public GUITableView {
public:
  explicit FakeView(CallLog& log) : log_(log) {}
  void refresh() override { log_.add("refresh"); }
  void start_editing() override { log_.add("start_editing"); }
  void stop_editing() override { log_.add("stop_editing"); }

private:
  CallLog& log_;
};

// Shows `source`, (name, size) pairs standing for the application's data, with an optional
// header. The log receives the view's callbacks and the selection changes, in order.
class SourceTable : public GUITable {
public:
  explicit SourceTable(CallLog& log) : log_(log) {}

  std::vector<std::pair<std::string, int>> source;
  bool with_header = false;
  bool can_add = true;
  bool edited_is_new = false;
  int deletions = 0;
  std::vector<TestRow*> made;

protected:
  // The header goes in before the rows, and rows are appended in source order; any sorting seen by
  // a test is applied by the table afterwards.
  void _fill() override {
    if (with_header)
      set_header(std::make_unique<TestRow>(*this, "H"));
    for (const auto& [name, size] : source)
      append(std::make_unique<TestRow>(*this, name, size));
  }
  std::pair<std::unique_ptr<Row>, std::size_t> _do_add() override {
    // Falling back to the base version makes add() throw std::logic_error, which is how a table
    // that takes no additions behaves.
    if (!can_add)
      return GUITable::_do_add();
    auto row = std::make_unique<TestRow>(*this, "new");
    // The raw pointer is taken before ownership moves to the table, so an entry of `made` may be
    // dereferenced only while its row is still in the table.
    made.push_back(row.get());
    return {std::move(row), 0};
  }
  void _do_delete() override { ++deletions; }
  // Decides what cancelling does to the edited row: true removes it from the table, false reloads
  // it and keeps it.
  bool _is_edited_new() const override { return edited_is_new; }
  void _update_selection() override { log_.add("update_selection"); }

private:
  CallLog& log_;
};

struct GUITableTest : ::testing::Test {
  CallLog log;
  // Declared after `log`, to which it keeps a reference, so that the log is destroyed last.
  SourceTable table{log};
  FakeView view{log};

  void SetUp() override { table.source = {{"a", 3}, {"b", 1}, {"c", 2}}; }
  // Drops the callbacks caused by the binding itself, so that the next take() holds only what the
  // test did.
  void bind() {
    table.set_view(&view);
    log.take();
  }
  // The view is destroyed before the table, being declared after it, so the table must let go of
  // its pointer first.
  void TearDown() override { table.set_view(nullptr); }
};

TEST_F(GUITableTest, BindingFillsTheRowsSelectsTheLastAndRefreshesTheView) {
  table.set_view(&view);
  EXPECT_EQ(names(table), (Names{"a", "b", "c"}));
  EXPECT_EQ(table.selected_indexes(), Indexes{2});
  EXPECT_EQ(log.take(), (Names{"update_selection", "refresh"}));

  table.source.clear();
  table.refresh();
  EXPECT_TRUE(table.empty());
  EXPECT_TRUE(table.selected_indexes().empty()) << "an empty table selects nothing";
}

TEST_F(GUITableTest, RefreshKeepsTheLastSortAndTheSelectionFittedToTheNewRows) {
  bind();
  table.sort_by("size", /*desc=*/true);
  EXPECT_EQ(names(table), (Names{"a", "c", "b"}));
  EXPECT_EQ(table.sort_descriptor(), (SortDescriptor{"size", true}));
  EXPECT_EQ(log.take(), (Names{"update_selection", "refresh"}));

  // The selection is kept by index, not by row: {0, 1} means a and c here, but d and a once d,
  // with size 9, has been sorted to the front.
  table.select({0, 1});
  table.source.push_back({"d", 9});
  table.refresh(/*refresh_view=*/false);
  EXPECT_EQ(names(table), (Names{"d", "a", "c", "b"}));
  EXPECT_EQ(table.selected_indexes(), (Indexes{0, 1}));
  log.take();

  // Neither 2 nor 3 exists among two rows, so the selection falls back to index 1. Of the two
  // update_selection entries, the first comes from select and the second from refresh.
  table.select({2, 3});
  table.source = {{"x", 1}, {"y", 2}};
  table.refresh();
  EXPECT_EQ(table.selected_indexes(), Indexes{1}) << "past the new end: the last row";
  EXPECT_EQ(log.take(), (Names{"update_selection", "update_selection", "refresh"}));
}

TEST_F(GUITableTest, SortingByAnUnformattedValueFormatsNoRow) {
  table.source.clear();
  for (int i = 0; i < 1000; ++i)
    table.source.push_back({"f" + std::to_string(i), i % 7});
  bind();
  table.sort_by("size");
  table.refresh();
  int formats = 0;
  // The cast holds because _fill puts nothing but TestRow objects into the table. Only _get_value
  // raises the counter, so zero means that sorting used _get_sort_value alone.
  for (std::size_t i = 0; i < table.size(); ++i)
    formats += static_cast<TestRow&>(table[i]).formats;
  EXPECT_EQ(formats, 0);
  table[5].get_cell_value("name");
  EXPECT_EQ(static_cast<TestRow&>(table[5]).formats, 1);
}

TEST_F(GUITableTest, AddInsertsAfterTheHeaderSelectsTheNewRowAndEditsIt) {
  table.with_header = true;
  bind();
  // _do_add asks for index 0, which the header occupies, so the row lands at 1. The view is told
  // to stop editing even though no edit was in progress.
  table.add();
  ASSERT_EQ(table.made.size(), 1u);
  EXPECT_EQ(&table[1], table.made[0]) << "index 0 moves after the header";
  EXPECT_EQ(table.selected_indexes(), Indexes{1});
  EXPECT_EQ(table.edited(), table.made[0]);
  EXPECT_EQ(log.take(), (Names{"stop_editing", "update_selection", "refresh", "start_editing"}));

  TestRow* first = table.made[0];
  // This row also goes to index 1 and pushes the first one down. The first stays in the table, so
  // its pointer can still be read.
  table.add();
  EXPECT_EQ(first->saves, 1) << "the row being edited is saved first";
  EXPECT_EQ(table.edited(), table.made[1]);
}

TEST_F(GUITableTest, CancellingANewRowRemovesIt) {
  table.edited_is_new = true;
  bind();
  // The new row is inserted at 0 as well. Once it is removed, index 0 is "a" again and the
  // selection needs no fitting.
  table.select(0);
  table.add();
  log.take();
  table.cancel_edits();
  EXPECT_EQ(names(table), (Names{"a", "b", "c"}));
  EXPECT_EQ(table.edited(), nullptr);
  EXPECT_EQ(table.selected_indexes(), Indexes{0});
  EXPECT_EQ(log.take(), (Names{"stop_editing", "update_selection", "refresh"}));

  table.cancel_edits();
  EXPECT_TRUE(log.take().empty()) << "nothing to cancel";
}

TEST_F(GUITableTest, CancellingAnOtherRowReloadsItAndSavingLeavesEditingFirst) {
  bind();
  table.add();
  TestRow* row = table.made[0];
  table.cancel_edits();
  EXPECT_EQ(row->loads, 1);
  EXPECT_EQ(table.size(), 4u) << "kept";
  EXPECT_EQ(table.edited(), nullptr);

  table.add();
  TestRow* second = table.made[1];
  // Runs from inside save(), so it sees edited() as it is during the save. The count checked below
  // proves that the callback ran.
  second->on_save = [&] { EXPECT_EQ(table.edited(), nullptr) << "left before the save"; };
  table.save_edits();
  EXPECT_EQ(second->saves, 1);
  table.save_edits();
  EXPECT_EQ(second->saves, 1);
}

TEST_F(GUITableTest, DeleteCancelsAnEditInsteadOfDeleting) {
  bind();
  table.add();
  // The first call is spent on cancelling the edit. As the row is not new it stays in the table,
  // and only the second call reaches _do_delete.
  table.delete_();
  EXPECT_EQ(table.deletions, 0);
  EXPECT_EQ(table.edited(), nullptr);
  table.delete_();
  EXPECT_EQ(table.deletions, 1);

  table.source.clear();
  table.refresh();
  table.delete_();
  EXPECT_EQ(table.deletions, 1) << "an empty table deletes nothing";
}

TEST_F(GUITableTest, TheEditedRowLeavingTheTableEndsTheEdit) {
  bind();
  table.add();
  // The added row sits at index 0, so this destroys the row being edited; from here on made[0]
  // must not be dereferenced.
  table.erase(0);
  EXPECT_EQ(table.edited(), nullptr);
  log.take();
  table.cancel_edits();
  EXPECT_TRUE(log.take().empty());
}

TEST_F(GUITableTest, ATableWithoutAdditionsRefusesToAdd) {
  table.can_add = false;
  bind();
  EXPECT_THROW(table.add(), std::logic_error);
  EXPECT_EQ(table.size(), 3u);
  EXPECT_EQ(table.edited(), nullptr);
}

TEST_F(GUITableTest, CellEditabilityComesFromTheRow) {
  bind();
  EXPECT_TRUE(table.can_edit_cell("name", 0));
  EXPECT_FALSE(table.can_edit_cell("size", 0));
  // Three rows have indexes 0 to 2, so 3 is the first one refused.
  EXPECT_THROW(table.can_edit_cell("name", 3), std::out_of_range);
}

} // namespace
