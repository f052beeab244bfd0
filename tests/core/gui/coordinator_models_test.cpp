/*
 * Runs whole scans, and a save followed by a load, through the coordinator and then checks the GUI
 * models it owns. A scan is started, waited for and pulsed before the result table and the number
 * of results windows are read. The list test changes the lists in memory and lets load bring back
 * what was saved.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/gui/exclude_list_dialog.h"
#include "core/gui/ignore_list_dialog.h"
#include "core/gui/result_table.h"
#include "tests/core/gui/app_fixture.h"

namespace {

using gui_testing::AppFixture;

class CoordinatorModelsTest : public AppFixture {
protected:
  void scan() {
    app.start_scanning();
    // Polls in steps of a millisecond with no time limit, so a job that never ended would hang the
    // test here.
    while (app.progress_window().job_running())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    app.progress_window().pulse();
  }
};

TEST_F(CoordinatorModelsTest, EachScanReplacesTheResultTableBeforeTheResultsWindowIsMade) {
  EXPECT_EQ(app.result_table(), nullptr);
  dir.create_file("music/a/song.txt", "1");
  dir.create_file("music/b/song.txt", "22");
  app.add_directory((dir / "music").str());
  scan();
  core::gui::ResultTable* first = app.result_table();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(view.results_windows, 1);
  EXPECT_TRUE(first->is_connected());
  EXPECT_EQ(first->size(), 2u) << "the connected table took the scan's results";

  app.set_app_mode(core::AppMode::Music);
  dir.create_file("music/c/song.mp3", "3");
  dir.create_file("music/d/song.mp3", "4");
  scan();
  ASSERT_NE(app.result_table(), nullptr);
  EXPECT_EQ(view.results_windows, 2);
  EXPECT_EQ(app.result_table()->COLUMNS().size(), 19u) << "the Music columns";
}

TEST_F(CoordinatorModelsTest, LoadingTheListsRefreshesTheirDialogs) {
  app.ignore_list().Ignore("/a", "/b");
  app.exclude_list().add("^x");
  app.exclude_list().add("^y");
  app.save();
  app.ignore_list().Clear();
  app.exclude_list().remove("^x");
  app.load();
  // Neither dialog is refreshed by hand, so these counts come from load: just before it the lists
  // held 0 and 1 entries.
  EXPECT_EQ(app.ignore_list_dialog().ignore_list_table().size(), 1u);
  EXPECT_EQ(app.exclude_list_dialog().exclude_list_table().size(), 2u);
}

} // namespace
