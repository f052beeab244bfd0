/*
 * Drives the column model of a table: order, widths, visibility, the menu of optional columns, and
 * saving and restoring the layout through preferences. The fakes for the table and the view write
 * to one shared log, so the tests can check which calls were made and in what order; log.take()
 * hands over the entries so far and empties the log. Saved layouts go through a map in memory,
 * which tests read directly or fill with damaged values. Attaching a view already logs a restore,
 * so tests clear the log before the step they examine.
 */
#include "tscommon/gui/columns.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "fakes.h"

namespace {

using gui_testing::CallLog;
using tscommon::Value;
using tscommon::gui::Column;
using tscommon::gui::Columns;
using tscommon::gui::ColumnsView;
using tscommon::gui::PrefAccessInterface;
using tscommon::gui::Table;
using Names = std::vector<std::string>;

// A preference store that hands back whatever was stored, whatever its kind.
class FakePrefs : public PrefAccessInterface {
public:
  // A missing key gives the fallback, and a stored value comes back without a check of its kind,
  // so damaged entries reach the code under test unchanged.
  Value get_default(std::string_view key, const Value& fallback_value) override {
    ++reads;
    const auto it = store.find(std::string(key));
    return it == store.end() ? fallback_value : it->second;
  }
  void set_default(std::string_view key, const Value& value) override {
    store[std::string(key)] = value;
  }

  std::map<std::string, Value> store;
  // Counts lookups that find nothing too, so zero proves that the store was not asked at all.
  int reads = 0;
};

class FakeView : public ColumnsView {
public:
  explicit FakeView(CallLog& log) : log_(log) {}
  void restore_columns() override { log_.add("restore_columns"); }
  void set_column_visible(std::string_view colname, bool visible) override {
    log_.add("set_column_visible " + std::string(colname) + (visible ? " on" : " off"));
  }

private:
  // A reference to the log that the table fake also writes to; the log must outlive both.
  CallLog& log_;
};

// Logs when it is asked to save its edits.
class EditingTable : public Table {
public:
  explicit EditingTable(CallLog& log) : log_(log) {}
  void save_edits() override { log_.add("save_edits"); }

private:
  CallLog& log_;
};

// The order here is the logical order, which is also the order shown by default. "marked" and
// "name" are mandatory, since they are not marked optional; "extension" is the one column hidden
// at first.
const std::vector<Column> DEFINITIONS = {
    Column("marked", ""),
    Column("name", "Filename"),
    Column("folder_path", "Folder", /*visible=*/true, /*optional=*/true),
    Column("size", "Size (KB)", /*visible=*/true, /*optional=*/true),
    Column("extension", "Kind", /*visible=*/false, /*optional=*/true),
};

// Builds one stored column layout. Without a visibility the key is left out altogether, as saving
// does for a mandatory column.
Value layout(std::int64_t index, std::int64_t width, std::optional<bool> visible = {}) {
  Value::Map map{{"index", Value(index)}, {"width", Value(width)}};
  if (visible)
    map.emplace("visible", Value(*visible));
  return Value(std::move(map));
}

// Follows the order of the definitions and not the order shown, so each position means the same
// column even after a move; visibility() works the same way.
std::vector<int> widths(const Columns& columns) {
  std::vector<int> out;
  for (const Column& column : columns.column_list())
    out.push_back(column.width);
  return out;
}

std::vector<bool> visibility(const Columns& columns) {
  std::vector<bool> out;
  for (const Column& column : columns.column_list())
    out.push_back(column.visible);
  return out;
}

// The log is declared first because the table and the view bind to it while the fixture is built.
struct ColumnsTest : ::testing::Test {
  CallLog log;
  EditingTable table{log};
  FakePrefs prefs;
  FakeView view{log};
};

TEST_F(ColumnsTest, QueriesByNameAnswerDefaultsForUnknownNames) {
  Columns columns(table, DEFINITIONS);
  EXPECT_EQ(columns.columns_count(), 5u);
  EXPECT_EQ(columns.column_by_index(3).name, "size");
  EXPECT_EQ(columns.column_by_name("size").ordered_index, 3u);
  EXPECT_EQ(columns.column_display("size"), "Size (KB)");
  EXPECT_FALSE(columns.column_is_visible("extension"));
  EXPECT_EQ(columns.column_display("nope"), "");
  // An unknown name counts as visible, while its title is empty and its width zero.
  EXPECT_TRUE(columns.column_is_visible("nope"));
  EXPECT_EQ(columns.column_width("nope"), 0);
  // These two have no neutral answer to give for an unknown name, so they throw.
  EXPECT_THROW(columns.column_by_name("nope"), std::logic_error);
  EXPECT_THROW(columns.columns_to_right("nope"), std::logic_error);

  columns.resize_column("nope", 40);
  columns.set_column_visible("nope", false);
  columns.move_column("nope", 0);
  EXPECT_TRUE(log.take().empty()) << "setters ignore unknown names";

  // "size" goes from position 3 to 1, and "name" and "folder_path" each move one place to the
  // right. "extension" is also to the right of "name" now, but it is hidden and so left out of the
  // answer below.
  columns.move_column("size", 1);
  EXPECT_EQ(columns.colnames(), (Names{"marked", "size", "name", "folder_path", "extension"}));
  EXPECT_EQ(columns.columns_to_right("name"), (Names{"folder_path"}))
      << "visible ones only, in logical order";
  // A position past the end means the last place, so 99 puts "marked" at position 4.
  columns.move_column("marked", 99);
  EXPECT_EQ(columns.colnames(), (Names{"size", "name", "folder_path", "extension", "marked"}));
}

TEST_F(ColumnsTest, TheMenuTogglesOptionalColumnsAfterSavingEdits) {
  Columns columns(table, DEFINITIONS);
  columns.set_view(&view);
  log.take();
  // The menu leaves out the mandatory columns, so its positions are not column positions: entry 1
  // is "size", which is column 3.
  EXPECT_EQ(columns.menu_items(), (std::vector<std::pair<std::string, bool>>{
                                      {"Folder", true}, {"Size (KB)", true}, {"Kind", false}}));
  // The answer is the new state, here false because the column was visible.
  EXPECT_FALSE(columns.toggle_menu_item(1));
  EXPECT_FALSE(columns.column_is_visible("size"));
  // The edits are saved before the view hides the column; in the other order, an edit open in that
  // column could be lost.
  EXPECT_EQ(log.take(), (Names{"save_edits", "set_column_visible size off"}));
  EXPECT_TRUE(columns.toggle_menu_item(2));
  // There are three entries, 0 to 2, so 3 is the first position out of range.
  EXPECT_THROW(columns.toggle_menu_item(3), std::out_of_range);
}

TEST_F(ColumnsTest, ResetToDefaultsRestoresOrderAndOptionalColumns) {
  Columns columns(table, DEFINITIONS);
  columns.set_view(&view);
  // Sets the width that a reset goes back to; the resize on the next line then moves away from it.
  columns.set_default_width("size", 80);
  columns.resize_column("size", 200);
  columns.resize_column("name", 300);
  columns.set_column_visible("folder_path", false);
  columns.set_column_visible("extension", true);
  columns.move_column("marked", 4);
  log.take();

  columns.reset_to_defaults();
  EXPECT_EQ(columns.colnames(), (Names{"marked", "name", "folder_path", "size", "extension"}));
  // "size" goes back from 200 to its default of 80, but "name" is mandatory and keeps 300.
  EXPECT_EQ(widths(columns), (std::vector<int>{0, 300, 0, 80, 0})) << "mandatory widths stay";
  EXPECT_EQ(visibility(columns), (std::vector<bool>{true, true, true, true, false}));
  // The view is told once, after the whole reset, and not once for each column that changed.
  EXPECT_EQ(log.take(), Names{"restore_columns"});
}

TEST_F(ColumnsTest, SavedLayoutIsRestoredIntoANewColumnSet) {
  {
    // This set is gone when the block ends, so the preferences are the one thing that links it to
    // the set restored below.
    Columns columns(table, DEFINITIONS, &prefs, "ResultTable");
    columns.set_column_order({"size", "name", "marked", "extension", "folder_path"});
    columns.resize_column("size", 120);
    columns.resize_column("name", 250);
    columns.set_column_visible("folder_path", false);
    columns.set_column_visible("extension", true);
    columns.save_columns();
  }
  log.take();
  // Each key is the save name, ".Columns." and the column's name. "size" was put first and given
  // width 120, so its entry holds index 0 and width 120.
  EXPECT_EQ(prefs.store.at("ResultTable.Columns.size"), layout(0, 120, true));
  EXPECT_EQ(prefs.store.at("ResultTable.Columns.name"), layout(1, 250))
      << "no visibility for a mandatory column";

  Columns restored(table, DEFINITIONS, &prefs, "ResultTable");
  // The new set starts with the default layout, and attaching the view brings in the saved one.
  restored.set_view(&view);
  EXPECT_EQ(restored.colnames(), (Names{"size", "name", "marked", "extension", "folder_path"}));
  EXPECT_EQ(widths(restored), (std::vector<int>{0, 250, 0, 120, 0}));
  // In the order of the definitions: "folder_path", third, was hidden before saving and
  // "extension", last, was shown.
  EXPECT_EQ(visibility(restored), (std::vector<bool>{true, true, false, true, true}));
  EXPECT_EQ(log.take(), Names{"restore_columns"}) << "the view follows the restored model";
}

TEST_F(ColumnsTest, DamagedLayoutsAreIgnoredColumnByColumn) {
  // What is stored and the layout that must result. The order is the one shown, while widths and
  // visibility follow the definitions.
  struct Case {
    const char* what;
    std::map<std::string, Value> stored;
    Names order;
    std::vector<int> widths;
    std::vector<bool> visible;
  };
  const Names logical = {"marked", "name", "folder_path", "size", "extension"};
  const std::vector<int> no_widths = {0, 0, 0, 0, 0};
  const std::vector<bool> default_visibility = {true, true, true, true, false};
  // Columns with a valid, unclaimed position get it, and the others fill the gaps in logical
  // order. When "marked" and "name" both claim 0 and "size" claims 1, "marked" and "size" keep
  // their places and "name" takes 2. A bad value spoils its own field alone: width -5 counts as 0,
  // and a damaged entry does not affect the other columns.
  const Case cases[] = {
      {"nothing stored", {}, logical, no_widths, default_visibility},
      {"a value that is not a map",
       {{"size", Value("index=0")}, {"name", layout(4, 50)}},
       {"marked", "folder_path", "size", "extension", "name"},
       {0, 50, 0, 0, 0},
       default_visibility},
      {"unknown keys and unknown columns",
       {{"size", Value(Value::Map{{"colour", Value(3)}, {"width", Value(60)}})},
        {"gone", layout(0, 10)}},
       logical,
       {0, 0, 0, 60, 0},
       default_visibility},
      {"negative and non-numeric widths",
       {{"name", layout(1, -5)},
        {"size", Value(Value::Map{{"width", Value("wide")}})},
        {"folder_path", layout(2, 70)}},
       logical,
       {0, 0, 70, 0, 0},
       default_visibility},
      {"positions out of range or not whole numbers",
       {{"marked", layout(99, 0)},
        {"name", layout(-1, 0)},
        {"size", Value(Value::Map{{"index", Value(0.5)}})},
        {"extension", layout(0, 0)}},
       {"extension", "marked", "name", "folder_path", "size"},
       no_widths,
       default_visibility},
      {"two columns claiming one position: the first keeps it",
       {{"marked", layout(0, 0)}, {"name", layout(0, 0)}, {"size", layout(1, 0)}},
       {"marked", "size", "name", "folder_path", "extension"},
       no_widths,
       default_visibility},
      {"a layout from before a column existed: the new one fills the free place",
       {{"marked", layout(3, 0)},
        {"name", layout(2, 0)},
        {"folder_path", layout(1, 0)},
        {"size", layout(0, 0)}},
       {"size", "folder_path", "name", "marked", "extension"},
       no_widths,
       default_visibility},
      {"visibility that is no boolean, or of a mandatory column",
       {{"name", layout(1, 0, false)},
        {"size", Value(Value::Map{{"visible", Value("no")}})},
        {"extension", layout(4, 0, true)}},
       logical,
       no_widths,
       {true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePrefs damaged;
    // Uses the same keys as saving does, so the stored values are found.
    for (const auto& [name, value] : c.stored)
      damaged.store["ResultTable.Columns." + name] = value;
    Columns columns(table, DEFINITIONS, &damaged, "ResultTable");
    // No view is attached here, so the restore is called directly.
    columns.restore_columns();
    EXPECT_EQ(columns.colnames(), c.order);
    EXPECT_EQ(widths(columns), c.widths);
    EXPECT_EQ(visibility(columns), c.visible);
  }
}

TEST_F(ColumnsTest, WithoutASaveNameOnlyTheViewIsRestoredAndNothingIsSaved) {
  Columns columns(table, DEFINITIONS, &prefs);
  columns.set_view(&view);
  EXPECT_EQ(log.take(), Names{"restore_columns"});
  columns.save_columns();
  // The preferences were passed in, but without a save name there is no key to look under, so they
  // are neither read nor written.
  EXPECT_EQ(prefs.reads, 0);
  EXPECT_TRUE(prefs.store.empty());

  // Here the save name is given but there are no columns, so saving has nothing to write.
  Columns none(table, {}, &prefs, "ResultTable");
  none.save_columns();
  none.restore_columns();
  EXPECT_TRUE(prefs.store.empty());
  EXPECT_TRUE(log.take().empty()) << "an empty column set restores nothing";
}

} // namespace
