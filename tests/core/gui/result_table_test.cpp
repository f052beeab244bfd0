/*
 * Checks the table of results: its rows, selection, delta values, sorting, marks, renaming and
 * saved column layout. The table reads groups from the coordinator, hands selections and marks
 * back to it and reacts to its messages once connected. A view records the callbacks by name, so
 * tests can compare both which ones came and in what order. Many tests call bind() first, which
 * connects the table, attaches the view and discards the callbacks this causes.
 */
#include "core/gui/result_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gui/result_table_layout.h"
#include "tests/core/gui/app_fixture.h"

namespace {

using core::FilePtr;
using core::gui::ResultTable;
using gui_testing::AppFixture;
using gui_testing::CountingFile;
using gui_testing::make_group;

class TableView : public tscommon::gui::GUITableView, public core::gui::ResultTableView {
public:
  void refresh() override { calls.push_back("refresh"); }
  void show_selected_row() override { calls.push_back("show_selected_row"); }
  void invalidate_markings() override { calls.push_back("invalidate_markings"); }
  // Returns the calls so far and leaves the list empty, so each check sees only what happened
  // since the one before.
  std::vector<std::string> take() { return std::exchange(calls, {}); }
  std::vector<std::string> calls;
};

// Connects itself on construction, so it records just the messages sent after that point.
class Messages : public tscommon::Listener<core::AppMessage> {
public:
  explicit Messages(core::AppBroadcaster& app) : Listener(app) { connect(); }
  void dispatch(core::AppMessage message) override { received.push_back(message); }
  std::vector<core::AppMessage> received;
};

// Two groups, [a1 a2 a3] and [b1 b2], the references first.
class ResultTableTest : public AppFixture {
protected:
  void SetUp() override {
    set_groups({make_group({a1, a2, a3}, 90), make_group({b1, b2}, 80)});
    // The counter is static and shared by all CountingFile objects, so what earlier tests left in
    // it has to be cleared.
    CountingFile::records = 0;
  }
  void bind() {
    table.connect();
    table.set_view(&view_);
    view_.take();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < table.size(); ++i)
      out.push_back(table.get_row_value(i, "name"));
    return out;
  }
  // Reads the selection from the coordinator and not from the table, to show that it really was
  // handed over.
  std::vector<std::string> selected_names() const {
    std::vector<std::string> out;
    for (const FilePtr& file : app.selected_dupes())
      out.emplace_back(file->name());
    return out;
  }

  // The sizes drive the sorting tests: 1000, 1000 and 30 in the first group, 4000 and 500 in the
  // second.
  FilePtr a1 = file("/m/a1", 1000, 10), a2 = file("/m/a2", 1000, 20), a3 = file("/n/a3", 30);
  FilePtr b1 = file("/m/b1", 4000), b2 = file("/n/b2", 500);
  ResultTable table{app, core::gui::result_table_layout(core::AppMode::Standard)};
  TableView view_;
};

TEST_F(ResultTableTest, BindingFillsGroupedRowsAndFormatsOnlyTheRowsAskedFor) {
  table.set_view(&view_);
  EXPECT_EQ(view_.take(), (std::vector<std::string>{"refresh", "show_selected_row"}));
  ASSERT_EQ(table.size(), 5u);
  // Five rows exist, yet no display record has been made: filling the table must stay cheap for
  // large results.
  EXPECT_EQ(CountingFile::records, 0);
  EXPECT_TRUE(table.row(0).isref());
  EXPECT_FALSE(table.row(0).markable());
  EXPECT_TRUE(table.row(1).markable());
  EXPECT_TRUE(table.selected_indexes().empty());

  EXPECT_EQ(table.get_row_value(4, "name"), "b2");
  // A started unit counts as a whole one, so 500 bytes show as 1 and not 0.
  EXPECT_EQ(table.get_row_value(4, "size"), "1");
  EXPECT_EQ(CountingFile::records, 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"a1", "a2", "a3", "b1", "b2"}));
  // Row 4 already had its record from the two reads above, so reading all the names adds only
  // four.
  EXPECT_EQ(CountingFile::records, 5) << "each record is made once and kept";
  // Row 5 is one past the end and gives a placeholder instead of throwing.
  EXPECT_EQ(table.get_row_value(5, "name"), "---");
  EXPECT_EQ(table.get_row_value(0, "marked"), "");
}

TEST_F(ResultTableTest, SelectionGoesToTheCoordinatorAndComesBackWithoutEcho) {
  bind();
  Messages messages(app);
  table.select({4, 1});
  // The rows were given as 4 and 1, but the files arrive in row order.
  EXPECT_EQ(selected_names(), (std::vector<std::string>{"a2", "b2"}));
  EXPECT_EQ(messages.received, (std::vector{core::AppMessage::dupes_selected}));
  EXPECT_EQ(table.selected_dupe_count(), 2u);

  // A new sort order moves the rows; the same files stay selected, and nobody hears of it.
  messages.received.clear();
  table.sort("size", /*ascending=*/false);
  // Groups move as a whole: b1 with 4000 leads a1 with 1000, and b2 stays under its reference
  // although it is smaller than a2.
  EXPECT_EQ(names(), (std::vector<std::string>{"b1", "b2", "a1", "a2", "a3"}));
  // b2 moved from row 4 to 1 and a2 from row 1 to 3, so the selection follows the files and not
  // the positions.
  EXPECT_EQ(table.selected_indexes(), (std::vector<std::size_t>{1, 3}));
  EXPECT_TRUE(messages.received.empty());
  EXPECT_EQ(view_.take(), (std::vector<std::string>{"refresh", "show_selected_row"}));

  table.select(std::vector<std::size_t>{});
  app._results_changed();
  EXPECT_TRUE(table.selected_indexes().empty()) << "no selected duplicate, no selected row";
}

TEST_F(ResultTableTest, KeepingTheSelectionKeepsItsPositionsAndHandsOverTheFilesNowThere) {
  bind();
  table.select({1, 2});
  app.results().remove_duplicates({a2});
  app.notify(core::AppMessage::results_changed_but_keep_selection);
  EXPECT_EQ(names(), (std::vector<std::string>{"a1", "a3", "b1", "b2"}));
  EXPECT_EQ(table.selected_indexes(), (std::vector<std::size_t>{1, 2}));
  // Rows 1 and 2 held a2 and a3. With a2 gone, a3 moves up to row 1 and b1 to row 2, so these two
  // are now selected.
  EXPECT_EQ(selected_names(), (std::vector<std::string>{"a3", "b1"}));
  // b1 is a reference, so of the two selected rows only a3 counts as a duplicate.
  EXPECT_EQ(table.selected_dupe_count(), 1u);
  EXPECT_EQ(view_.take(), (std::vector<std::string>{"refresh"}));
}

TEST_F(ResultTableTest, DeltaCellsAreTheDeltaColumnsAndTextsThatDifferFromTheReference) {
  const FilePtr ref = file("/x/Song.mp3", 700), same = file("/y/song.MP3", 700),
                other = file("/y/other.mp3", 300);
  // Replaces the two groups from SetUp; bind() comes afterwards, so the table fills from this
  // group alone.
  set_groups({make_group({ref, same, other})});
  bind();
  EXPECT_FALSE(table.row(1).is_cell_delta("size")) << "delta values are off";
  table.set_delta_values(true);
  EXPECT_EQ(view_.take(), (std::vector<std::string>{"refresh"}));
  table.set_delta_values(true);
  // Setting the value it already has is no change, so the view is not refreshed a second time.
  EXPECT_TRUE(view_.take().empty());

  EXPECT_FALSE(table.row(0).is_cell_delta("size")) << "the reference";
  EXPECT_TRUE(table.row(1).is_cell_delta("size")) << "a delta column, though equal";
  EXPECT_FALSE(table.row(1).is_cell_delta("name")) << "differs only by letter case";
  EXPECT_TRUE(table.row(1).is_cell_delta("folder_path"));
  EXPECT_TRUE(table.row(2).is_cell_delta("name"));
  EXPECT_FALSE(table.row(2).is_cell_delta("extension"));
  // 300 less the reference's 700 is -400 bytes, shown as -1: differences round away from zero too.
  // The reference itself keeps its plain size.
  EXPECT_EQ(table.get_row_value(2, "size"), "-1");
  EXPECT_EQ(table.get_row_value(0, "size"), "1");
}

TEST_F(ResultTableTest, TheDuplicatesOnlyPresentationKeepsTheSortOrder) {
  bind();
  table.sort("size", /*ascending=*/false);
  view_.take();
  table.set_power_marker(true);
  // Without the references the group borders no longer matter: a2 with 1000, b2 with 500 and a3
  // with 30 are sorted across both groups.
  EXPECT_EQ(names(), (std::vector<std::string>{"a2", "b2", "a3"}));
  EXPECT_EQ(view_.take(), (std::vector<std::string>{"refresh", "show_selected_row"}));
  table.set_power_marker(true);
  EXPECT_TRUE(view_.take().empty());
  table.sort("name", /*ascending=*/true);
  EXPECT_EQ(names(), (std::vector<std::string>{"a2", "a3", "b2"}));
  table.set_power_marker(false);
  // The name order chosen while only duplicates were shown also applies to the groups on return;
  // the earlier size order would put b1 first.
  EXPECT_EQ(names(), (std::vector<std::string>{"a1", "a2", "a3", "b1", "b2"}));
}

TEST_F(ResultTableTest, MarksGoThroughTheCoordinatorAndRedrawTheCheckMarks) {
  bind();
  table.row(2).set_marked(true);
  EXPECT_TRUE(app.results().is_marked(a3));
  EXPECT_TRUE(table.row(2).marked());
  // A mark changes no row, so the view is asked for the check marks only and not for a full
  // refresh.
  EXPECT_EQ(view_.take(), (std::vector<std::string>{"invalidate_markings"}));
  table.row(0).set_marked(true);
  EXPECT_FALSE(table.row(0).marked()) << "a reference is never marked";
}

TEST_F(ResultTableTest, RenamingTheSelectedRowRenamesItsFileAndShowsTheNewName) {
  // Renaming touches the disk, so this test needs real files where the others make do with
  // invented paths.
  const FilePtr ref = real_file("a/song.mp3", "x"), dupe = real_file("b/song.mp3", "x");
  set_groups({make_group({ref, dupe})});
  bind();
  EXPECT_FALSE(table.rename_selected("new.mp3")) << "no row selected";

  table.select(1);
  // Reading the name here makes the row keep its display record, so the later check shows that a
  // rename replaces the kept one.
  EXPECT_EQ(table.get_row_value(1, "name"), "song.mp3");
  ASSERT_TRUE(table.can_edit_cell("name", 1));
  EXPECT_FALSE(table.can_edit_cell("size", 1));
  table.row(1).set_cell_value("name", "renamed.mp3");
  table.row(1).save();
  EXPECT_TRUE((dir / "b/renamed.mp3").exists());
  EXPECT_FALSE((dir / "b/song.mp3").exists());
  EXPECT_EQ(table.get_row_value(1, "name"), "renamed.mp3");

  dir.create_file("b/taken.mp3", "y");
  // The target name exists on disk, so the rename is refused and the file keeps its present name.
  EXPECT_FALSE(table.rename_selected("taken.mp3"));
  EXPECT_TRUE((dir / "b/renamed.mp3").exists());
}

TEST_F(ResultTableTest, TheColumnLayoutIsSavedWithTheSessionAndRestoredByTheNextTable) {
  // Connected so that the table hears the coordinator when the session is saved; no row is needed
  // for this.
  table.connect();
  table.columns().resize_column("name", 240);
  table.columns().move_column("size", 1);
  table.columns().set_column_visible("words", true);
  app.save();
  ASSERT_TRUE(view.preferences.contains("ResultTable.Columns.size"));
  // A damaged value for one column leaves that column alone.
  view.preferences["ResultTable.Columns.mtime"] = tscommon::Value("wide");

  ResultTable next(app, core::gui::result_table_layout(core::AppMode::Standard));
  next.columns().set_view(&next.columns().view());
  next.columns().restore_columns();
  // Equal name lists show that the order came back too, with "size" moved to position 1.
  EXPECT_EQ(next.columns().colnames(), table.columns().colnames());
  EXPECT_EQ(next.columns().column_width("name"), 240);
  EXPECT_TRUE(next.columns().column_is_visible("words"));
  // The damaged value is skipped, so the column keeps its default of hidden, and the columns
  // around it are still restored.
  EXPECT_FALSE(next.columns().column_is_visible("mtime"));
}

// The layout is plain data chosen by the mode, so this test needs neither the fixture nor a
// coordinator.
TEST(ResultTableLayout, MusicColumnsAndTheirDeltaColumns) {
  const auto layout = core::gui::result_table_layout(core::AppMode::Music);
  std::vector<std::string> shown;
  for (const auto& column : layout.columns) {
    if (column.visible)
      shown.push_back(column.name);
  }
  EXPECT_EQ(layout.columns.size(), 19u);
  EXPECT_EQ(layout.columns.front().name, "marked");
  EXPECT_EQ(shown, (std::vector<std::string>{"marked", "name", "size", "duration", "bitrate",
                                             "extension", "percentage"}));
  EXPECT_EQ(layout.columns[3].display, "Size (MB)");
  // "samplerate" and "mtime" are delta columns although they are hidden by default, so the two
  // properties are independent.
  EXPECT_EQ(layout.delta_columns, (std::set<std::string, std::less<>>{"size", "duration", "bitrate",
                                                                      "samplerate", "mtime"}));
}

} // namespace
