/*
 * Exercises the dialogs for the ignore list, the exclusion expressions and the problems of the
 * last operation. Each dialog sits between a table and a list held by the coordinator: changes
 * made through the dialog show in the table at once, while changes made to the list directly need
 * dialog.refresh(). The tests therefore compare table cells with the list behind them after each
 * step. Row numbers shift as entries come and go, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gui/exclude_list_dialog.h"
#include "core/gui/ignore_list_dialog.h"
#include "core/gui/problem_dialog.h"
#include "core/selection/already_there_error.h"
#include "support/fake_desktop_services.h"
#include "support/log_capture.h"
#include "tests/core/gui/app_fixture.h"
#include "tscommon/regex.h"

namespace {

using gui_testing::AppFixture;

struct CountingTableView : tscommon::gui::GUITableView {
  void refresh() override { ++refreshes; }
  int refreshes = 0;
};

template <class Table> std::vector<std::string> cells(const Table& table, std::string_view column) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < table.size(); ++i)
    out.push_back(table[i].get_cell_value(column));
  return out;
}

using ListDialogsTest = AppFixture;

TEST_F(ListDialogsTest, IgnoreListRowsClearingAndRemoving) {
  core::gui::IgnoreListDialog& dialog = app.ignore_list_dialog();
  auto& table = dialog.ignore_list_table();
  EXPECT_EQ(table.columns().column_display("path2"), "File Path 2");
  dialog.clear();
  EXPECT_TRUE(view.questions.empty()) << "an empty list asks nothing";

  app.ignore_list().Ignore("/a/1", "/b/1");
  app.ignore_list().Ignore("/a/2", "/b/2");
  app.ignore_list().Ignore("/a/3", "/b/3");
  dialog.refresh();
  EXPECT_EQ(cells(table, "path1"), (std::vector<std::string>{"/a/1", "/a/2", "/a/3"}));
  // Rows 0 and 2 are pairs 1 and 3, so both ends go in one removal and only pair 2 is left.
  table.select({0, 2});
  dialog.remove_selected();
  EXPECT_EQ(cells(table, "path2"), (std::vector<std::string>{"/b/2"}));
  EXPECT_FALSE(app.ignore_list().AreIgnored("/a/1", "/b/1"));

  view.answer = false;
  dialog.clear();
  EXPECT_EQ(view.questions, (std::vector<std::string>{
                                "Do you really want to remove all 1 items from the ignore list?"}));
  // Answering no leaves the list as it was; the same call with yes empties both the list and the
  // table.
  EXPECT_EQ(app.ignore_list().size(), 1u);
  view.answer = true;
  dialog.clear();
  EXPECT_TRUE(app.ignore_list().empty());
  EXPECT_EQ(table.size(), 0u);
}

TEST_F(ListDialogsTest, ExclusionFiltersAddRenameTestAndRemove) {
  core::gui::ExcludeListDialogCore& dialog = app.exclude_list_dialog();
  auto& table = dialog.exclude_list_table();
  CountingTableView table_view;
  table.set_view(&table_view);
  app.exclude_list().add("^old");
  dialog.refresh();
  EXPECT_TRUE(table.selected_indexes().empty()) << "a refresh restores no selection";

  dialog.add("^foo");
  // A new expression goes to the front, ahead of "^old", and pushes the other rows down by one.
  EXPECT_EQ(cells(table, "regex"), (std::vector<std::string>{"^foo", "^old"}));
  EXPECT_TRUE(table.row(0).marked()) << "a new expression is enabled";
  EXPECT_THROW(dialog.add("^foo"), core::AlreadyThereError);
  EXPECT_EQ(table.size(), 2u);

  EXPECT_THROW(dialog.add("^fo("), tscommon::RegexError);
  // Both refused expressions, the duplicate and the one that does not compile, leave the table at
  // its two rows.
  EXPECT_EQ(table.size(), 2u);
  // As a damaged list file may hold it.
  app.exclude_list().add("^fo(", /*forced=*/true);
  // The rows are now "^fo(", "^foo" and "^old". The forced entry skipped the check that makes
  // dialog.add throw, so its row has to carry the error itself.
  dialog.refresh();
  EXPECT_FALSE(table.row(0).markable());
  ASSERT_TRUE(table.row(0).error());
  EXPECT_FALSE(table.row(0).error()->empty());

  EXPECT_TRUE(dialog.test_string("foobar"));
  EXPECT_EQ(table.row(1).highlight, true);
  EXPECT_EQ(table.row(0).highlight, false) << "an expression that does not compile matches nothing";
  EXPECT_FALSE(dialog.test_string("xfoo")) << "matches only at the start";
  dialog.add("^f");
  EXPECT_TRUE(dialog.test_string("foo"));
  // Adding "^f" shifted the rows to "^f", "^fo(", "^foo", "^old", so the two that match "foo" are
  // 0 and 2.
  EXPECT_TRUE(table.row(0).highlight && table.row(2).highlight);
  dialog.reset_rows_highlight();
  EXPECT_FALSE(table.row(0).highlight || table.row(2).highlight);

  testing_support::LogCapture log;
  // A failed rename is logged and reported as false; it does not throw as add does.
  EXPECT_FALSE(dialog.rename_selected("^bar")) << "nothing selected";
  EXPECT_TRUE(log.has("Error while renaming regex to ^bar: "));
  table.select(2);
  // Setting the cell only edits the row; save() carries out the rename on the selected entry. The
  // entry keeps its position and its mark, which is why "^bar" is still third and enabled below.
  table.row(2).set_cell_value("regex", "^bar");
  table.row(2).save();
  EXPECT_EQ(cells(table, "regex"), (std::vector<std::string>{"^f", "^fo(", "^bar", "^old"}));
  EXPECT_TRUE(app.exclude_list().is_marked("^bar"));

  table.select({0, 3});
  dialog.remove_selected();
  EXPECT_EQ(cells(table, "regex"), (std::vector<std::string>{"^fo(", "^bar"}));
  EXPECT_FALSE(app.exclude_list().contains("^old"));
  dialog.restore_defaults();
  EXPECT_FALSE(app.exclude_list().is_marked("^bar"));
  EXPECT_EQ(table.size(), app.exclude_list().size());
}

TEST_F(ListDialogsTest, ProblemsAreListedAndTheSelectedOneRevealed) {
  auto desktop = std::make_shared<testing_support::FakeDesktopServices>(dir.path());
  testing_support::InstalledDesktopServices installed(desktop);
  core::gui::ProblemDialog& dialog = app.problem_dialog();
  dialog.reveal_selected_dupe();
  EXPECT_TRUE(desktop->opened.empty()) << "nothing selected";

  const auto a = file("/x/a"), b = file("/y/b");
  app.results().problems() = {{a, "denied"}, {b, "gone"}};
  dialog.refresh();
  auto& table = dialog.problem_table();
  EXPECT_EQ(cells(table, "path"), (std::vector<std::string>{"/x/a", "/y/b"}));
  EXPECT_EQ(cells(table, "msg"), (std::vector<std::string>{"denied", "gone"}));
  table.select(0);
  EXPECT_EQ(dialog.selected_dupe(), a);
  dialog.reveal_selected_dupe();
  // Revealing opens the folder that holds the file, "/x" for "/x/a", and not the file itself.
  EXPECT_EQ(desktop->opened, (std::vector<tscommon::Path>{tscommon::Path("/x")}));
}

} // namespace
