/*
 * Checks the details table that sets a selected file beside the reference of its group, then the
 * dialog's stored geometry and title bar. The set-up scans two files of equal bytes into one group
 * and opens a results window and a details dialog on it. A test selects a row of the results and
 * reads the details model, where column 0 is the selected file and column 1 the reference.
 * Preferences take effect through show(), update_options() or the host's willSavePrefs signal.
 */
#include "qt/details_dialog.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QMainWindow>

#include "core/gui/result_table.h"
#include "qt/details_dialog_factory.h"
#include "qt/details_model.h"
#include "qt/results_model.h"
#include "qt/results_view.h"
#include "qt/results_window.h"
#include "tests/qt/results_fixture.h"

namespace {

class DetailsDialogTest : public results_testing::ResultsFixture {
protected:
  void SetUp() override {
    // Same bytes, other names and times: name and modification differ, size does not.
    dir.create_file("tree/a/one.txt", "twin", 1'600'000'000);
    // The later time makes two.txt the reference of the group, which the expected values below
    // depend on.
    dir.create_file("tree/b/two.txt", "twin", 1'700'000'000);
    scan();
    // A fatal failure here skips the test body, so no test runs against a missing group.
    ASSERT_EQ(app.results().groups().size(), 1u);
    page = std::make_unique<fkqt::ResultWindow>(host);
    dialog = fkqt::makeDetailsDialog(core::AppMode::Standard, *page, host);
  }

  fkqt::DetailsModel& model() const { return *dialog->tableModel(); }
  // Finds a row by its label, so the tests do not depend on the order of the lines; -1 means that
  // no row has it.
  int line(const QString& label) const {
    for (int row = 0; row < model().rowCount(); ++row) {
      if (model().headerData(row, Qt::Vertical) == label)
        return row;
    }
    return -1;
  }
  // Row 0 of the results is the reference two.txt, row 1 its duplicate one.txt.
  void select(std::size_t row) { page->resultsModel().resultTable().select({row}); }

  std::unique_ptr<fkqt::ResultWindow> page;
  fkqt::DetailsDialog* dialog = nullptr;
};

TEST_F(DetailsDialogTest, NothingSelectedShowsNoValuesAndNothingStandsOut) {
  app._select_dupes({});
  // Without any rows the loops below would pass without checking anything.
  ASSERT_GT(model().rowCount(), 0);
  EXPECT_EQ(model().headerData(0, Qt::Horizontal).toString(), "Selected");
  EXPECT_EQ(model().headerData(1, Qt::Horizontal).toString(), "Reference");
  for (int row = 0; row < model().rowCount(); ++row) {
    for (int column = 0; column < 2; ++column) {
      EXPECT_EQ(model().index(row, column).data().toString(), "---");
      EXPECT_FALSE(model().index(row, column).data(Qt::ForegroundRole).isValid());
    }
  }
}

TEST_F(DetailsDialogTest, DifferingLinesAreColouredAndBoldEqualOnesPlain) {
  select(1);
  const int name = line("Filename");
  const int size = line("Size (KB)");
  ASSERT_GE(name, 0);
  ASSERT_GE(size, 0);
  EXPECT_EQ(model().index(name, 0).data().toString(), "one.txt");
  EXPECT_EQ(model().index(name, 1).data().toString(), "two.txt") << "the newer file is kept";
  EXPECT_EQ(model().index(name, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(250, 20, 20));
  EXPECT_TRUE(model().index(name, 1).data(Qt::FontRole).value<QFont>().bold());
  // An invalid value leaves the view to its default drawing; both files hold the same four bytes,
  // so their sizes agree.
  EXPECT_FALSE(model().index(size, 0).data(Qt::ForegroundRole).isValid());
  EXPECT_FALSE(model().index(size, 0).data(Qt::FontRole).isValid());
}

TEST_F(DetailsDialogTest, DupeCountAndAReferenceAreNeverColoured) {
  select(0);
  const int name = line("Filename");
  EXPECT_EQ(model().index(name, 0).data().toString(), "two.txt");
  // With the reference itself selected there is nothing to compare with. The name differs from the
  // placeholder, yet that must not count as a difference.
  EXPECT_EQ(model().index(name, 1).data().toString(), "---");
  EXPECT_FALSE(model().index(name, 0).data(Qt::ForegroundRole).isValid());
  // Now a duplicate is selected, the case in which the name line is coloured, and the count line
  // still stays plain.
  select(1);
  const int count = line("Dupe Count");
  ASSERT_GE(count, 0);
  EXPECT_FALSE(model().index(count, 0).data(Qt::ForegroundRole).isValid());
}

TEST_F(DetailsDialogTest, GeometryIsWrittenOnlyOnceShown) {
  prefs.set_value("DetailsWindowRect", QVariantList{0, 1, 8, 10, 20, 300, 200});
  // The signal asks for a save while the dialog is still hidden, so the seven values must come
  // through unchanged.
  emit host.willSavePrefs();
  EXPECT_EQ(prefs.get_value("DetailsWindowRect").toList().size(), 7);
  EXPECT_EQ(prefs.get_value("DetailsWindowRect").toList()[5], 300)
      << "a dialog never shown leaves the stored geometry";
  dialog->show();
  EXPECT_FALSE(dialog->isHidden());
  dialog->resize(420, 180);
  emit host.willSavePrefs();
  // Only a change is checked and not exact values, as the window system may have a say in where
  // the dialog lands.
  EXPECT_NE(prefs.get_value("DetailsWindowRect").toList(),
            (QVariantList{0, 1, 8, 10, 20, 300, 200}));
}

TEST_F(DetailsDialogTest, TitleBarPreferences) {
  prefs.details_dialog_titlebar_enabled = false;
  prefs.details_dialog_vertical_titlebar = true;
  // A docked widget is the case in which the title bar can be hidden, and the preferences are set
  // before show() so that the first display already follows them.
  dialog->setFloating(false);
  dialog->show();
  // A dock widget replaces its native title bar by the widget set here; a null widget means the
  // native one is in use.
  EXPECT_NE(dialog->titleBarWidget(), nullptr) << "docked without a title bar";
  EXPECT_TRUE(dialog->features() & QDockWidget::DockWidgetVerticalTitleBar);
  prefs.details_dialog_titlebar_enabled = true;
  prefs.details_dialog_vertical_titlebar = false;
  // The dialog is already open, so the changed preferences need this explicit call to reach it.
  dialog->update_options();
  EXPECT_EQ(dialog->titleBarWidget(), nullptr);
  EXPECT_FALSE(dialog->features() & QDockWidget::DockWidgetVerticalTitleBar);
}

} // namespace
