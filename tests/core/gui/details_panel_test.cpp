/*
 * Checks two models that follow the coordinator: the details panel, which sets the selected file
 * beside its group's reference, and the statistics label. Each test installs groups, attaches a
 * view that counts its refreshes, then changes the selection or the marks and compares both the
 * text and the count. Attaching a view refreshes it once, so the counts start at 1.
 */
#include "core/gui/details_panel.h"

#include <gtest/gtest.h>

#include "core/gui/stats_label.h"
#include "tests/core/gui/app_fixture.h"

namespace {

using gui_testing::AppFixture;
using gui_testing::make_group;

struct CountingView : core::gui::DetailsPanelView, core::gui::StatsLabelView {
  void refresh() override { ++refreshes; }
  int refreshes = 0;
};

class DetailsPanelTest : public AppFixture {
protected:
  core::gui::DetailsPanel& panel = app.details_panel();
  core::FilePtr ref = file("/m/song.mp3", 2000), dupe = file("/n/song copy.mp3", 1000);
};

TEST_F(DetailsPanelTest, ShowsTheSelectedFileBesideItsReference) {
  set_groups({make_group({ref, dupe}, 80)});
  CountingView view_;
  panel.set_view(&view_);
  EXPECT_EQ(view_.refreshes, 1);
  ASSERT_EQ(panel.row_count(), 8u) << "every column of the Standard table but the check mark";
  EXPECT_EQ(panel.row(0).title, "Filename");
  EXPECT_EQ(panel.row(0).selected, "---");
  EXPECT_EQ(panel.row(0).reference, "---");

  app._select_dupes({dupe});
  EXPECT_EQ(view_.refreshes, 2);
  EXPECT_EQ(panel.row(0).selected, "song copy.mp3");
  EXPECT_EQ(panel.row(0).reference, "song.mp3");
  EXPECT_EQ(panel.row(5).title, "Match %");
  EXPECT_EQ(panel.row(5).selected, "80");

  app._select_dupes({ref});
  EXPECT_EQ(panel.row(0).selected, "song.mp3");
  EXPECT_EQ(panel.row(0).reference, "---") << "a reference has no reference beside it";
  // The eight rows are 0 to 7, so 8 is the first index past the end, and it throws instead of
  // giving "---".
  EXPECT_THROW(panel.row(8), std::out_of_range);

  // The details window is rebuilt with a new view.
  CountingView next;
  panel.set_view(&next);
  EXPECT_EQ(next.refreshes, 1);
}

TEST_F(DetailsPanelTest, StatsLabelFollowsResultsAndMarks) {
  set_groups({make_group({ref, dupe})});
  CountingView view_;
  app.stats_label().set_view(&view_);
  EXPECT_EQ(view_.refreshes, 1);
  app.mark_all();
  app._results_changed();
  app.notify(core::AppMessage::results_changed_but_keep_selection);
  app._select_dupes({dupe});
  // One refresh from set_view, then one each for mark_all, the changed results and the changed
  // results that keep the selection. Selecting dupe adds none.
  EXPECT_EQ(view_.refreshes, 4) << "not on a change of selection";
  EXPECT_EQ(app.stats_label().display(), app.stat_line());
  // The reference is not counted: of the group's two files one is a duplicate, and mark_all marked
  // it.
  EXPECT_EQ(app.stats_label().display().substr(0, 5), "1 / 1");
}

} // namespace
