/*
 * Exercises the plain table without a view: the places of header and footer, sorting, the fitting
 * of the selection, and the rules that let a cell be edited. Rows are handed over as unique_ptr,
 * and indexes count the header and footer as rows. Assigning a selection with the set_ methods is
 * silent, while select also tells the model through _update_selection. The last test turns to
 * single rows and never puts them into the table.
 */
#include "tscommon/gui/table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fakes.h"

namespace {

using gui_testing::names;
using gui_testing::TestRow;
using tscommon::gui::Row;
using tscommon::gui::Table;
using Indexes = std::vector<std::size_t>;

// Counts the selection changes it is told of.
class CountingTable : public Table {
public:
  int selection_updates = 0;

protected:
  void _update_selection() override { ++selection_updates; }
};

// Hands the new row to the caller, who normally moves it into the same table it was built with.
std::unique_ptr<TestRow> row(Table& table, std::string name, std::optional<int> size = {}) {
  return std::make_unique<TestRow>(table, std::move(name), size);
}

TEST(Table, HeaderAndFooterStayFirstAndLastThroughInsertionsAndSorts) {
  Table table;
  table.set_header(row(table, "H"));
  table.set_footer(row(table, "F"));
  EXPECT_EQ(table.append(row(table, "b")), 1u);
  table.append(row(table, "d"));
  EXPECT_EQ(table.insert(0, row(table, "c")), 1u) << "after the header";
  // With H, c, b, d and F present, the footer is at index 4. The oversized index is clamped to
  // that place, and F moves to 5.
  EXPECT_EQ(table.insert(99, row(table, "a")), 4u) << "before the footer";
  EXPECT_EQ(names(table), (std::vector<std::string>{"H", "c", "b", "d", "a", "F"}));
  EXPECT_EQ(table.size(), 6u);
  // Header and footer count in size() but not in row_count() or rows(): 6 - 2 = 4.
  EXPECT_EQ(table.row_count(), 4u);
  EXPECT_EQ(table.rows().size(), 4u);
  EXPECT_EQ(table.rows().front(), &table[1]);

  table.sort_by("name");
  EXPECT_EQ(names(table), (std::vector<std::string>{"H", "a", "b", "c", "d", "F"}));
  table.sort_by("name", /*desc=*/true);
  EXPECT_EQ(names(table), (std::vector<std::string>{"H", "d", "c", "b", "a", "F"}));

  table.set_header(row(table, "H2"));
  EXPECT_EQ(table.header()->get_cell_value("name"), "H2");
  EXPECT_EQ(table.size(), 6u) << "the new header replaces the old one";
  table.set_footer(nullptr);
  EXPECT_EQ(table.footer(), nullptr);
  EXPECT_EQ(names(table), (std::vector<std::string>{"H2", "d", "c", "b", "a"}));
}

TEST(Table, SortsAreStableInBothDirectionsAndUseUnformattedValues) {
  Table table;
  // Sorted as text, "10 KB" and "100 KB" would come before "9 KB", giving x, z, v, y, w. The
  // expected order is possible only by comparing the numbers.
  for (auto [name, size] : {std::pair{"x", 10}, {"y", 9}, {"z", 10}, {"w", 9}, {"v", 100}})
    table.append(row(table, name, size));
  table.sort_by("size");
  EXPECT_EQ(names(table), (std::vector<std::string>{"y", "w", "x", "z", "v"}))
      << "by number, not by the text \"100 KB\"";
  // Reversing the ascending result would give v, z, x, w, y. Stability demands x before z and y
  // before w, as they stood before.
  table.sort_by("size", /*desc=*/true);
  EXPECT_EQ(names(table), (std::vector<std::string>{"v", "x", "z", "y", "w"}))
      << "equal keys keep their order in a descending sort too";
}

TEST(Table, DeletingTheFirstOrLastRowDropsTheHeaderOrFooter) {
  Table table;
  table.set_header(row(table, "H"));
  table.append(row(table, "a"));
  table.append(row(table, "b"));
  table.set_footer(row(table, "F"));

  table.erase(0);
  EXPECT_EQ(table.header(), nullptr);
  EXPECT_EQ(table.footer()->get_cell_value("name"), "F");
  // The table is now a, b, F. The end is clamped to its size, so b and the footer go together.
  table.erase(1, 99);
  EXPECT_EQ(table.footer(), nullptr);
  EXPECT_EQ(names(table), std::vector<std::string>{"a"});
  // With the footer gone, appending must put the row at the very end again.
  table.append(row(table, "c"));
  EXPECT_EQ(names(table), (std::vector<std::string>{"a", "c"})) << "no footer to keep last";
}

TEST(Table, SettingTheSelectionSortsAndFitsIt) {
  struct Case {
    std::size_t length;
    Indexes given;
    Indexes expected;
  };
  // Indexes are sorted, duplicates merged and those past the end dropped, so {0, 5} becomes {0}.
  // If that leaves none of the given ones, as for {5, 7} in three rows, the last row is selected;
  // an empty request or an empty table selects nothing.
  const Case cases[] = {
      {3, {5, 7}, {2}},       {3, {}, {}},      {0, {1}, {}},
      {5, {3, 1, 3}, {1, 3}}, {3, {0, 5}, {0}}, {4, {3}, {3}},
  };
  for (const Case& c : cases) {
    Table table;
    for (std::size_t i = 0; i < c.length; ++i)
      table.append(row(table, "r"));
    table.set_selected_indexes(c.given);
    EXPECT_EQ(table.selected_indexes(), c.expected) << "length " << c.length;
  }
}

TEST(Table, RemovingRowsFitsTheSelection) {
  Table table;
  for (const char* name : {"a", "b", "c", "d", "e"})
    table.append(row(table, name));
  table.set_selected_indexes({1, 4});
  // Removes "d" and "e", the end being exclusive. Index 4 is dropped, and since 1 survives there
  // is no fallback to the last row.
  table.erase(3, 5);
  EXPECT_EQ(table.selected_indexes(), Indexes{1});
  table.set_selected_indexes({2});
  ASSERT_TRUE(table.remove(table[2]));
  EXPECT_EQ(table.selected_indexes(), Indexes{1}) << "past the end: the last row";
  EXPECT_EQ(names(table), (std::vector<std::string>{"a", "b"}));

  Table other;
  other.append(row(other, "x"));
  EXPECT_FALSE(table.remove(other[0])) << "rows are compared by identity";
  table.clear();
  EXPECT_TRUE(table.selected_indexes().empty());
}

TEST(Table, SelectingByRowAssignsWithoutTellingTheModel) {
  CountingTable table;
  for (const char* name : {"a", "b", "c"})
    table.append(row(table, name));
  // An assignment does not run the hook, so selection_updates stays at 0 until select is called
  // below.
  table.set_selected_row(table[2]);
  EXPECT_EQ(table.selected_row(), &table[2]);
  EXPECT_EQ(table.selection_updates, 0);

  Table other;
  other.append(row(other, "x"));
  table.set_selected_row(other[0]);
  EXPECT_EQ(table.selected_indexes(), Indexes{2}) << "a foreign row changes nothing";

  table.select({0, 2});
  EXPECT_EQ(table.selection_updates, 1);
  EXPECT_EQ(table.selected_rows(), (std::vector<Row*>{&table[0], &table[2]}));

  // The selection holds indexes, not rows, so selected_row() now returns the replacement at index
  // 0.
  table.set_row(0, row(table, "z"));
  EXPECT_EQ(table.selected_indexes(), (Indexes{0, 2})) << "replacing keeps the selection";
  EXPECT_EQ(table.selected_row()->get_cell_value("name"), "z");
}

// A row whose editability is set per case.
class EditableRow : public TestRow {
public:
  EditableRow(Table& table, bool editable, std::optional<bool> declared,
              std::optional<int> row_size)
      : TestRow(table, "n", row_size), editable_(editable), declared_(declared) {}
  bool can_edit() const override { return editable_; }

protected:
  // An empty optional leaves the decision to _is_writable; a value overrides it in either
  // direction.
  std::optional<bool> _can_edit_column(std::string_view) const override { return declared_; }

private:
  bool editable_;
  std::optional<bool> declared_;
};

TEST(Row, CellEditabilityIsDecidedInOrder) {
  struct Case {
    const char* what;
    bool editable;
    std::optional<bool> declared;
    std::optional<int> size;
    const char* column;
    bool expected;
  };
  // Read together, the cases fix the precedence. A row that cannot be edited and a column without
  // a value both refuse, even when the column is declared editable. After that the declaration
  // beats writability, as the last two cases show, and only without one does _is_writable decide.
  const Case cases[] = {
      {"a writable column", true, std::nullopt, 1, "name", true},
      {"a read-only column", true, std::nullopt, 1, "size", false},
      {"a row that cannot be edited", false, true, 1, "name", false},
      {"a column the row has no value for", true, true, std::nullopt, "size", false},
      {"a writable column declared read-only", true, false, 1, "name", false},
      {"a read-only column declared editable", true, true, 1, "size", true},
  };
  Table table;
  for (const Case& c : cases) {
    // Lives on the stack and is never added; the table is there only because a row's constructor
    // needs one.
    EditableRow row(table, c.editable, c.declared, c.size);
    EXPECT_EQ(row.can_edit_cell(c.column), c.expected) << c.what;
  }

  TestRow sized(table, "n", 3);
  EXPECT_FALSE(sized.set_cell_value("size", "4 KB")) << "read-only";
  EXPECT_EQ(sized.get_cell_value("size"), "3 KB");
  EXPECT_TRUE(sized.set_cell_value("name", "renamed"));
  EXPECT_EQ(sized.get_cell_value("name"), "renamed");
  // TestRow knows no "mtime" column, so it supplies neither a text nor a sort value. The text
  // comes out empty and the sort key is marked absent rather than being an empty string.
  EXPECT_EQ(sized.get_cell_value("mtime"), "");
  EXPECT_TRUE(sized.sort_key_for_column("mtime").is_absent());
}

} // namespace
