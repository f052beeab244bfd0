/*
 * Tests the adapter between a table model and a QTableView: cell data, flags, sorting, selection
 * in both directions, and editing. The fixture holds model, columns and view; a test fills
 * model.contents, calls bind() to make the adapter, and then acts on one side and reads the other.
 * Later changes of contents show after model.refresh(). An assigned selection reaches the view
 * through refresh() or adapter->update_selection(), and model.passed_on must then stay empty,
 * because only the user's clicks may be recorded there.
 */
#include "qtlib/table.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "support/model_check.h"
#include "tscommon/gui/columns.h"
#include "tscommon/gui/fakes.h"
#include "tscommon/gui/gui_table.h"

namespace {

using gui_testing::TestRow;
using Indexes = std::vector<std::size_t>;

// A table of TestRows that records every selection it passes on, so that an echo from the view
// shows. A refill keeps the selection the table had, by assignment, as models that restore a
// selection from their own data do.
class RecordingTable : public tscommon::gui::GUITable {
public:
  std::vector<std::pair<std::string, int>> contents;
  std::vector<Indexes> passed_on;

protected:
  // Makes new rows from contents, so a change to contents has no effect on the table until the
  // next refill.
  void _fill() override {
    for (const auto& [name, size] : contents)
      append(std::make_unique<TestRow>(*this, name, size));
  }
  // The record is the whole effect here. Assigning through set_selected_indexes does not come this
  // way, so an entry stands for a selection made by other means, such as a click in the view.
  void _update_selection() override { passed_on.push_back(selected_indexes()); }
  // The rows may be fewer than before, so the old indexes can lie past the end;
  // set_selected_indexes is left to fit them.
  void _restore_selection(const Indexes& previous_selection) override {
    set_selected_indexes(previous_selection);
  }
  // Gives the new row together with the place to insert it. size() is the end, so the editor for
  // an added row opens below the existing ones.
  std::pair<std::unique_ptr<tscommon::gui::Row>, std::size_t> _do_add() override {
    return {std::make_unique<TestRow>(*this, "", 0), size()};
  }
  // Each edited row counts as new here; in the editor test, Escape then takes the added row out
  // again.
  bool _is_edited_new() const override { return true; }
};

// Row i gets the size (i * 7) % count. For 60 rows that is 0, 7, 14 and so on up to 56, then 3, so
// the sizes are out of step with the row order; for 6 or 3 rows the sizes equal the row numbers. A
// count of 0 never reaches the division.
std::vector<std::pair<std::string, int>> numbered_rows(int count) {
  std::vector<std::pair<std::string, int>> rows;
  for (int i = 0; i < count; ++i)
    rows.emplace_back("row " + std::to_string(i), (i * 7) % count);
  return rows;
}

// Sets up a view that selects whole rows and allows several at once. The adapter is declared last
// and so destroyed first, before the view, the columns and the model it was made from. Nothing
// that goes through the adapter, such as cell() or click_row(), may be used before bind().
class TableAdapter : public testing::Test {
protected:
  TableAdapter() {
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.resize(400, 200);
  }

  // Contents have to be filled in before this call, since the tests find the rows in place
  // afterwards without a refresh of their own. Columns without a specification get default
  // settings.
  void bind(std::vector<qtlib::Column> specs = {}) {
    adapter = std::make_unique<qtlib::Table>(model, columns, specs, view);
  }

  QModelIndex cell(int row, int column) const { return adapter->index(row, column); }
  // The rows of the view's selection whose every column is selected.
  std::vector<int> selected_rows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : view.selectionModel()->selectedRows(0))
      rows.push_back(index.row());
    // Sorted because the selection model does not promise the order of the rows.
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  // Clicks the middle of the row's first cell. The row must lie within the viewport, so callers
  // show the view first and use rows near the top.
  void click_row(int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers,
                      view.visualRect(cell(row, 0)).center());
  }

  RecordingTable model;
  tscommon::gui::Columns columns{model,
                                 {tscommon::gui::Column("name", "Name"),
                                  tscommon::gui::Column("size", "Size"),
                                  tscommon::gui::Column("note", "Note", true, true)}};
  QTableView view;
  std::unique_ptr<qtlib::Table> adapter;
};

TEST_F(TableAdapter, KeepsQtsModelContractThroughRefillsSortsAndEdits) {
  model.contents = numbered_rows(6);
  bind();
  // The check is attached before the changes, so it sees the table shrink from 6 rows to 3, get
  // sorted, edited and given a header, and end up empty.
  testing_support::ModelCheck check(adapter.get());
  model.contents = numbered_rows(3);
  model.refresh();
  adapter->sort(1, Qt::DescendingOrder);
  adapter->setData(cell(0, 0), QStringLiteral("renamed"));
  model.set_header(std::make_unique<TestRow>(model, "header", 0));
  model.refresh();
  model.contents.clear();
  model.refresh();
  EXPECT_EQ(check.failures(), std::vector<std::string>{});
}

TEST_F(TableAdapter, ShowsRowsAndTitlesAsTheModelAndTheSpecificationsSay) {
  model.contents = {{"alpha", 3}, {"beta", 12}};
  // Only "size" gets a specification; the name column below shows the default alignment, left and
  // vertically centred.
  qtlib::Column size_spec;
  size_spec.attrname = "size";
  size_spec.alignment = Qt::AlignRight | Qt::AlignVCenter;
  bind({size_spec});

  EXPECT_EQ(adapter->rowCount(), 2);
  // A table is flat, so a cell taken as a parent has no rows.
  EXPECT_EQ(adapter->rowCount(cell(0, 0)), 0);
  EXPECT_EQ(adapter->columnCount(), 3);
  EXPECT_EQ(cell(1, 0).data(), QStringLiteral("beta"));
  // The edit role gives the same formatted text that is displayed, not the bare number 12.
  EXPECT_EQ(cell(1, 1).data(Qt::EditRole), QStringLiteral("12 KB"));
  // An empty cell gives an empty string, unlike a role without data, which gives an invalid value.
  EXPECT_EQ(cell(1, 2).data(), QStringLiteral(""));
  EXPECT_EQ(cell(1, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_EQ(cell(1, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignLeft | Qt::AlignVCenter);
  EXPECT_FALSE(cell(1, 0).data(Qt::ToolTipRole).isValid());
  EXPECT_FALSE(adapter->data(QModelIndex()).isValid());

  EXPECT_EQ(adapter->headerData(1, Qt::Horizontal), QStringLiteral("Size"));
  EXPECT_EQ(adapter->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignRight | Qt::AlignVCenter);
  // The columns are 0 to 2, so 3 is the first one past the end.
  EXPECT_FALSE(adapter->headerData(3, Qt::Horizontal).isValid());
  EXPECT_FALSE(adapter->headerData(0, Qt::Vertical).isValid());

  // Only the name has a setter.
  EXPECT_EQ(adapter->flags(QModelIndex()), qtlib::Table::INVALID_INDEX_FLAGS);
  EXPECT_EQ(adapter->flags(cell(0, 0)),
            Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
  EXPECT_EQ(adapter->flags(cell(0, 1)), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  EXPECT_TRUE(adapter->setData(cell(0, 0), QStringLiteral("gamma")));
  EXPECT_EQ(model[0].get_cell_value("name"), "gamma");
  EXPECT_FALSE(adapter->setData(cell(0, 1), QStringLiteral("1 KB")));
  // Even an editable cell takes a value through the edit role only; the refused "delta" leaves
  // "gamma" in place.
  EXPECT_FALSE(adapter->setData(cell(0, 0), QStringLiteral("delta"), Qt::DisplayRole));
  EXPECT_EQ(model[0].get_cell_value("name"), "gamma");
}

TEST_F(TableAdapter, RefreshSelectsTheModelsRowsWholeWithTheFirstCurrentAndInView) {
  // Sixty rows do not fit into a view 200 pixels high, so row 40 is visible only if the adapter
  // scrolled to it.
  model.contents = numbered_rows(60);
  bind();
  view.show();
  model.set_selected_indexes({40, 45});
  model.refresh();

  EXPECT_EQ(selected_rows(), (std::vector<int>{40, 45}));
  // Two rows of three columns: every cell counts, not just the first one of each row.
  EXPECT_EQ(view.selectionModel()->selectedIndexes().size(), 2 * 3);
  EXPECT_EQ(view.currentIndex().row(), 40);
  EXPECT_TRUE(view.viewport()->rect().intersects(view.visualRect(cell(40, 0))));
  // Writing the model's selection into the view came back to the model as the same selection.
  EXPECT_TRUE(model.passed_on.empty());
}

TEST_F(TableAdapter, ModelWithoutSelectionLeavesNoSelectionAndNoCurrentRow) {
  model.contents = numbered_rows(5);
  bind();
  model.set_selected_indexes({1});
  // Assigning the selection does not tell the view, so the adapter is asked to carry it over. Row
  // 1 has to be current first, or the checks for no current row would prove nothing.
  adapter->update_selection();
  ASSERT_EQ(view.currentIndex().row(), 1);
  model.set_selected_indexes({});
  model.refresh();
  EXPECT_TRUE(view.selectionModel()->selection().isEmpty());
  // Qt can keep a current index while nothing is selected, so it is checked separately from the
  // selection.
  EXPECT_FALSE(view.currentIndex().isValid());
  EXPECT_TRUE(model.passed_on.empty());
}

TEST_F(TableAdapter, UsersClicksReachTheModelOnceAndModelChangesDoNotComeBack) {
  model.contents = numbered_rows(8);
  bind();
  view.show();
  click_row(3);
  click_row(1, Qt::ControlModifier);
  // One entry for each click, with the rows in ascending order and not in the order of the clicks.
  EXPECT_EQ(model.passed_on, (std::vector<Indexes>{{3}, {1, 3}}));

  model.passed_on.clear();
  model.contents = numbered_rows(2);
  model.refresh(); // the selection is fitted to the two rows left
  // The refill hands {1, 3} back to a table whose rows are now 0 and 1, and only row 1 remains
  // selected.
  EXPECT_EQ(model.selected_indexes(), (Indexes{1}));
  EXPECT_EQ(selected_rows(), (std::vector<int>{1}));
  model.set_selected_indexes({0});
  adapter->update_selection();
  EXPECT_EQ(selected_rows(), (std::vector<int>{0}));
  EXPECT_TRUE(model.passed_on.empty());
}

TEST_F(TableAdapter, SortingTheViewSortsTheModelByThatColumn) {
  model.contents = {{"b", 2}, {"c", 30}, {"a", 4}};
  bind();
  view.setSortingEnabled(true);
  view.sortByColumn(1, Qt::DescendingOrder);
  ASSERT_TRUE(model.sort_descriptor());
  EXPECT_EQ(*model.sort_descriptor(), (tscommon::gui::SortDescriptor{"size", true}));
  // The sizes 2, 30 and 4 sort as numbers, giving c, a, b. Compared as text, 4 would come before
  // 30 and "a" would be first.
  EXPECT_EQ(cell(0, 0).data(), QStringLiteral("c"));
  EXPECT_EQ(cell(2, 0).data(), QStringLiteral("b"));
}

// Adding a row opens an editor on it; Return hands the text to the row and saves it, Escape
// cancels the addition.
TEST_F(TableAdapter, EditorsHandTheirTextToTheModelOrCancel) {
  model.contents = {{"a", 1}};
  bind();
  view.show();

  model.add();
  // The new row went in at the end, after "a", so its name cell is in row 1.
  QWidget* editor = view.indexWidget(cell(1, 0));
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "fresh");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents(); // the delegate commits after the editor saw the key
  EXPECT_EQ(model.edited(), nullptr);
  EXPECT_EQ(model[1].get_cell_value("name"), "fresh");
  // Return both commits the text and closes the editor, yet the row must be saved only once.
  EXPECT_EQ(dynamic_cast<TestRow&>(model[1]).saves, 1);

  model.add();
  editor = view.indexWidget(cell(2, 0));
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "dropped");
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_EQ(model.size(), 2u);
  // The cancelled row has to be gone from the adapter too, or the view would show a row that the
  // model no longer has.
  EXPECT_EQ(adapter->rowCount(), 2);
  EXPECT_EQ(model.edited(), nullptr);

  // Stopping an edit is no cancellation: what was typed reaches the row.
  model.select(0);
  adapter->start_editing();
  editor = view.indexWidget(cell(0, 0));
  ASSERT_NE(editor, nullptr);
  auto* line = qobject_cast<QLineEdit*>(editor);
  ASSERT_NE(line, nullptr);
  // Sets the whole text, so the result does not depend on whether the old name was selected when
  // the editor opened.
  line->setText(QStringLiteral("kept"));
  adapter->stop_editing();
  EXPECT_EQ(model[0].get_cell_value("name"), "kept");
  EXPECT_EQ(view.indexWidget(cell(0, 0)), nullptr);
}

} // namespace
