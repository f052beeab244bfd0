/*
 * Drives the results page with key presses, clicks and menu actions after a scan of six small
 * files, then checks the table model, the application's results, the preferences and the files on
 * disk. The main fixture scans first and opens the page afterwards, and tests that need another
 * page destroy the old one and rescan before building the next. Messages that the application
 * reports are read from the fixture's view, which also supplies the destination folder and export
 * file. A second fixture builds on the same scan to put a prioritize dialog in a known state and
 * exercise dragging in its list through mime data.
 */
#include "qt/results_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

#include "core/gui/prioritize_dialog.h"
#include "core/gui/result_table.h"
#include "qt/prioritization_list.h"
#include "qt/prioritize_dialog.h"
#include "qt/results_model.h"
#include "qt/results_view.h"
#include "qtlib/search_edit.h"
#include "qtlib/text_conversion.h"
#include "support/fake_desktop_services.h"
#include "support/model_check.h"
#include "tests/qt/modal.h"
#include "tests/qt/results_fixture.h"

namespace {

using fkqt::ResultWindow;

// The accessors go through `window` on each call, so they follow a page replaced by openWindow(),
// but must not be called while `window` is null.
class ResultWindowTest : public results_testing::ResultsFixture {
protected:
  // Two groups: three copies of one text, two of another; one unique file.
  void SetUp() override {
    // The first text has 17 bytes and the second 31, which the test of sorting by size relies on.
    // Together the groups give 5 rows: 2 references and 3 duplicates.
    dir.create_file("tree/a/report.txt", "quarterly figures");
    dir.create_file("tree/b/report copy.txt", "quarterly figures");
    dir.create_file("tree/c/report (2).txt", "quarterly figures");
    dir.create_file("tree/a/photo.jpg", "not really a picture but longer");
    dir.create_file("tree/b/photo-1.jpg", "not really a picture but longer");
    dir.create_file("tree/c/alone.txt", "nothing like it");
    scan();
    // A fatal failure here leaves `window` null, and GoogleTest then does not run the test body,
    // so no test works on a page that was never opened.
    ASSERT_EQ(app.results().groups().size(), 2u);
    openWindow();
  }

  // The assignment builds the new page before it destroys the old one, so callers that must not
  // have two pages at once reset `window` first. A failed wait ends only this helper, not the test
  // that called it.
  void openWindow() {
    window = std::make_unique<ResultWindow>(host);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  fkqt::ResultsView& table() const { return window->resultsView(); }
  fkqt::ResultsModel& model() const { return window->resultsModel(); }
  core::gui::ResultTable& resultTable() const { return model().resultTable(); }
  // Gives the logical index, which stays the same when the user moves the column to another place
  // on screen.
  int column(std::string_view name) const {
    return static_cast<int>(resultTable().columns().column_by_name(name).logical_index);
  }
  QVariant cell(int row, std::string_view name, int role = Qt::DisplayRole) const {
    return model().index(row, column(name)).data(role);
  }
  // The first row that is not a reference.
  int firstDupeRow() const {
    // In the standard data row 0 is a reference, so the result is 1. Callers cast it to
    // std::size_t, so they count on at least one duplicate being in the table.
    for (std::size_t i = 0; i < resultTable().size(); ++i) {
      if (!resultTable().row(i).isref())
        return static_cast<int>(i);
    }
    return -1;
  }
  // The open name editor, or null.
  QLineEdit* editor() const {
    // The view makes its editors children of the viewport. One that was closed can live on hidden
    // until its deferred deletion runs, hence the test for visibility.
    for (QLineEdit* edit : table().viewport()->findChildren<QLineEdit*>()) {
      if (edit->isVisible())
        return edit;
    }
    return nullptr;
  }
  void selectRow(int row) {
    table().setFocus();
    // Through the selection model: selectRow() would heed the modifiers of the last key event.
    table().selectionModel()->setCurrentIndex(
        model().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }

  std::unique_ptr<ResultWindow> window;
};

TEST_F(ResultWindowTest, ShowsGroupsWithReferencesApartAndTheStatisticsLine) {
  // Attached before the first read, so that the checker is in place for the whole test; its
  // findings are examined at the end.
  testing_support::ModelCheck check(&model());
  ASSERT_EQ(model().rowCount(), 5);
  EXPECT_EQ(window->windowTitle(), "Fennikin Results");
  EXPECT_EQ(window->statusLabel().text(), qtlib::to_qstring(app.stat_line()));
  const int dupe = firstDupeRow();
  ASSERT_EQ(dupe, 1) << "each group's reference comes first";
  // Reference rows: no check box, the reference colours, bold by default.
  EXPECT_FALSE(cell(0, "marked", Qt::CheckStateRole).isValid());
  // The missing check state keeps the view from drawing a box, while the flag governs whether the
  // user may toggle one, so a reference has to lack both.
  EXPECT_FALSE(model().flags(model().index(0, column("marked"))) & Qt::ItemIsUserCheckable);
  EXPECT_EQ(cell(0, "name", Qt::ForegroundRole).value<QColor>(),
            prefs.result_table_ref_foreground_color);
  EXPECT_EQ(cell(0, "name", Qt::BackgroundRole).value<QColor>(),
            prefs.result_table_ref_background_color);
  EXPECT_EQ(cell(0, "marked", Qt::BackgroundRole).value<QColor>(),
            prefs.result_table_ref_background_color);
  EXPECT_TRUE(cell(0, "name", Qt::FontRole).value<QFont>().bold());
  // Duplicates: a check box, plain.
  EXPECT_EQ(cell(dupe, "marked", Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
  // An invalid value leaves the view's ordinary background in place, which is how a duplicate
  // differs from the coloured reference rows.
  EXPECT_FALSE(cell(dupe, "name", Qt::BackgroundRole).isValid());
  EXPECT_FALSE(cell(dupe, "name", Qt::FontRole).value<QFont>().bold());
  EXPECT_TRUE(check.failures().empty());
}

TEST_F(ResultWindowTest, SpaceBarTogglesTheMarksOfTheSelectedRowsWithoutEditing) {
  const int dupe = firstDupeRow();
  selectRow(dupe);
  // Kept to show that the space bar is used up by the marking and does not also move the view.
  const int scroll = table().verticalScrollBar()->value();
  QTest::keyClick(&table(), Qt::Key_Space);
  EXPECT_EQ(cell(dupe, "marked", Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
  EXPECT_EQ(app.results().mark_count(), 1u);
  EXPECT_EQ(editor(), nullptr);
  EXPECT_EQ(table().verticalScrollBar()->value(), scroll);
  // One marked out of three duplicates: two come from the group of three files and one from the
  // pair. The references are not counted.
  EXPECT_TRUE(window->statusLabel().text().startsWith("1 / 3"))
      << window->statusLabel().text().toStdString();
  // The row is still selected, so the same key takes the mark away again and the count goes from 1
  // to 0.
  QTest::keyClick(&table(), Qt::Key_Space);
  EXPECT_EQ(app.results().mark_count(), 0u);
}

TEST_F(ResultWindowTest, MarkingShortcutsAndTheCheckBox) {
  // Row 0 is a reference and cannot be marked, so the count of 3 below shows that Ctrl+A works on
  // all duplicates and not on the selection.
  selectRow(0);
  QTest::keyClick(&table(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(app.results().mark_count(), 3u) << "Ctrl+A marks every duplicate";
  QTest::keyClick(&table(), Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(app.results().mark_count(), 0u);
  const QModelIndex check = model().index(firstDupeRow(), column("marked"));
  // Setting the check state through the model is what the view's delegate does when the box is
  // clicked. The return value tells whether the mark was accepted.
  EXPECT_TRUE(model().setData(check, Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(app.results().mark_count(), 1u);
  EXPECT_FALSE(model().setData(model().index(0, column("marked")), Qt::Checked, Qt::CheckStateRole))
      << "a reference cannot be marked";
}

TEST_F(ResultWindowTest, RenameThroughTheEditor) {
  const int dupe = firstDupeRow();
  const tscommon::Path old_path = resultTable().row(static_cast<std::size_t>(dupe)).dupe()->path();
  const tscommon::Path folder = old_path.parent();
  // The content is remembered so that the test can tell the original file from the one in its way,
  // and can recognise it under its new name.
  const std::string bytes = testing_support::read_file(old_path);
  const std::string taken = "taken.txt";
  // create_file() takes a path relative to the temporary folder, so that folder and one separator
  // are cut off. With "/tmp/x" (6 characters), "/tmp/x/tree/b/taken.txt" is cut at 7 and becomes
  // "tree/b/taken.txt".
  dir.create_file((folder / tscommon::Path(taken)).str().substr(dir.path().str().size() + 1),
                  "someone else's");
  selectRow(dupe);

  // A name that exists already: the message, and both files stay as they were.
  QTest::keyClick(&table(), Qt::Key_F2);
  QLineEdit* edit = editor();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text().toStdString(), std::string(old_path.name()));
  // Whatever part of the name the editor has selected on opening, the typed text must replace all
  // of it.
  edit->selectAll();
  QTest::keyClicks(edit, qtlib::to_qstring(taken));
  QTest::keyClick(edit, Qt::Key_Return);
  // The delegate commits through a queued call.
  QCoreApplication::processEvents();
  // Fatal on a mismatch, because the next line reads the first message and needs it to exist.
  ASSERT_EQ(view.messages.size(), 1u);
  EXPECT_EQ(view.messages[0], "'taken.txt' already exists in '" + folder.str() + "'");
  EXPECT_EQ(testing_support::read_file(folder / tscommon::Path(taken)), "someone else's");
  EXPECT_EQ(testing_support::read_file(old_path), bytes);
  EXPECT_EQ(cell(dupe, "name").toString().toStdString(), std::string(old_path.name()));

  // A free name renames the file on disk and in the table.
  QTest::keyClick(&table(), Qt::Key_F2);
  // The first editor was closed by Return, so its pointer must not be used again; the new one has
  // to be looked up.
  edit = editor();
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClicks(edit, "renamed.txt");
  QTest::keyClick(edit, Qt::Key_Return);
  // The delegate commits through a queued call.
  QCoreApplication::processEvents();
  // Still the one message from the refused name: a successful rename reports nothing.
  EXPECT_EQ(view.messages.size(), 1u);
  EXPECT_FALSE(old_path.exists());
  EXPECT_EQ(testing_support::read_file(folder / tscommon::Path("renamed.txt")), bytes);
  EXPECT_EQ(cell(dupe, "name").toString(), "renamed.txt");
}

TEST_F(ResultWindowTest, DoubleClickNeverStartsEditing) {
  const int dupe = firstDupeRow();
  selectRow(dupe);
  // visualRect() answers in viewport coordinates, so the double click has to be sent to the
  // viewport and not to the table itself.
  const QRect name_cell = table().visualRect(model().index(dupe, column("name")));
  QTest::mouseDClick(table().viewport(), Qt::LeftButton, {}, name_cell.center());
  EXPECT_EQ(editor(), nullptr);
}

TEST_F(ResultWindowTest, ClickingAHeaderSortsThroughTheResults) {
  QHeaderView* header = table().horizontalHeader();
  const int size_column = column("size");
  // The middle of the section as it lies on screen now: a section at 200 that is 100 wide is hit
  // at 250. This keeps clear of the edges, where a click would concern resizing.
  const int x = header->sectionViewportPosition(size_column) + header->sectionSize(size_column) / 2;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  EXPECT_EQ(resultTable().sort_column(), "size");
  // Groups by their reference's size: the short text's group first.
  EXPECT_EQ(cell(0, "name").toString(), "report.txt");
  // The direction is remembered and compared instead of being fixed, so the second click only has
  // to reverse it. The 31-byte group then comes before the 17-byte one.
  const bool ascending = resultTable().sort_ascending();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  EXPECT_NE(resultTable().sort_ascending(), ascending);
  EXPECT_TRUE(cell(0, "name").toString().startsWith("photo"));
}

TEST_F(ResultWindowTest, SearchFieldFiltersOnReturnAndClearingShowsAllAgain) {
  qtlib::SearchEdit& search = window->searchField();
  search.setFocus();
  QTest::keyClicks(&search, "photo");
  // Typing alone is not what is tested here: the row count is checked only after Return has
  // submitted the text.
  QTest::keyClick(&search, Qt::Key_Return);
  // The whole photo group remains, its reference as well as its duplicate, while the three report
  // rows are gone.
  ASSERT_EQ(model().rowCount(), 2);
  EXPECT_TRUE(cell(0, "name").toString().startsWith("photo"));
  EXPECT_TRUE(window->statusLabel().text().contains("filter"))
      << window->statusLabel().text().toStdString();
  // Escape empties the field, and this alone has to lift the filter, without another Return.
  QTest::keyClick(&search, Qt::Key_Escape);
  EXPECT_EQ(model().rowCount(), 5);
}

TEST_F(ResultWindowTest, DupesOnlyAndDeltaControlsStayInStep) {
  // The check box and the menu action stand for one setting. Each is operated once and the other
  // is then checked, so a link that works in one direction only is noticed.
  window->dupesOnlyCheckBox->click();
  EXPECT_TRUE(window->actionPowerMarker->isChecked());
  // The 5 rows less the 2 references.
  EXPECT_EQ(model().rowCount(), 3) << "duplicates alone";
  window->actionPowerMarker->trigger();
  EXPECT_FALSE(window->dupesOnlyCheckBox->isChecked());
  EXPECT_EQ(model().rowCount(), 5);

  // Sent to the window and not to the table, so the shortcut must work without the table being the
  // target of the key.
  QTest::keyClick(window.get(), Qt::Key_2, Qt::ControlModifier);
  EXPECT_TRUE(window->deltaValuesCheckBox->isChecked());
  ASSERT_TRUE(resultTable().delta_values());
  // The copy's name differs from the reference's.
  const int dupe = firstDupeRow();
  const std::string name =
      std::string(resultTable().row(static_cast<std::size_t>(dupe)).dupe()->name());
  // The edit role has to keep the real name even while delta values are on, because the rename
  // editor starts from it.
  EXPECT_EQ(cell(dupe, "name", Qt::EditRole).toString().toStdString(), name)
      << "the editor gets the actual name";
  EXPECT_EQ(cell(dupe, "name", Qt::ForegroundRole).value<QColor>(),
            prefs.result_table_delta_foreground_color);
}

TEST_F(ResultWindowTest, ColumnsMenuTogglesAndResets) {
  QMenu* columns = window->menuColumns;
  // Reset is expected as the last entry, after the entries for the columns.
  QAction* reset = columns->actions().back();
  EXPECT_EQ(reset->text(), "Reset to Defaults");
  QAction* kind = nullptr;
  for (QAction* entry : columns->actions()) {
    if (entry->text() == "Kind")
      kind = entry;
  }
  ASSERT_NE(kind, nullptr);
  EXPECT_FALSE(kind->isChecked());
  // The entry titled "Kind" belongs to the column named "extension", which is hidden at first.
  const int kind_column = column("extension");
  kind->trigger();
  EXPECT_TRUE(kind->isChecked());
  EXPECT_FALSE(table().horizontalHeader()->isSectionHidden(kind_column));
  // A width unlike the default of 180, so that the check after the reset proves that widths are
  // restored as well as visibility.
  table().horizontalHeader()->resizeSection(column("folder_path"), 333);
  reset->trigger();
  EXPECT_FALSE(kind->isChecked());
  EXPECT_TRUE(table().horizontalHeader()->isSectionHidden(kind_column));
  EXPECT_EQ(table().horizontalHeader()->sectionSize(column("folder_path")), 180);
}

TEST_F(ResultWindowTest, SavingResultsAppendsTheExtensionAndGoesFirstInTheRecentList) {
  // With an older entry already in the list, finding the saved file in front shows that it was put
  // before the others, not merely added.
  host.recentResults().insertItem("/elsewhere/older.fennikin");
  window->saveResultsAs(qtlib::path_to_qstring(dir / "scan"));
  const tscommon::Path saved = dir / "scan.fennikin";
  EXPECT_TRUE(saved.exists());
  EXPECT_EQ(host.recentResults().items().front(), qtlib::path_to_qstring(saved));
  // This name already ends in the extension, so the file is saved under it unchanged and no
  // doubled extension may appear.
  window->saveResultsAs(qtlib::path_to_qstring(saved));
  EXPECT_FALSE((dir / "scan.fennikin.fennikin").exists());
}

TEST_F(ResultWindowTest, MenusAndActionsAreWhereTheKeyboardReachesThem) {
  QStringList bar;
  for (QAction* menu : window->menuBar()->actions())
    bar << menu->text();
  EXPECT_EQ(bar, QStringList({"File", "Mark", "Actions", "Columns", "View", "Help"}));
  QStringList popup;
  for (QAction* entry : window->actionsPopup->actions())
    popup << entry->text();
  EXPECT_FALSE(popup.contains("Re-Prioritize Results..."));
  EXPECT_TRUE(popup.contains("Rename Selected"));
  // An action that is in no menu can be overlooked by keyboard users, so each must be in one of
  // the four menus. The exception is actionActions, which is accepted on its own.
  for (QAction* action : window->specific_actions) {
    bool in_a_menu = false;
    for (QMenu* menu : {window->menuFile, window->menuMark, window->menuActions, window->menuView})
      in_a_menu = in_a_menu || menu->actions().contains(action);
    EXPECT_TRUE(in_a_menu || action == window->actionActions) << action->text().toStdString();
  }
  // The page only passes the request on; the host counts it, and no details window is needed here.
  QTest::keyClick(window.get(), Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(host.details_toggles, 1);
}

TEST_F(ResultWindowTest, GeometryIsStoredOnWillSavePrefsAndTakenByTheNextPage) {
  window->setGeometry(QRect(40, 50, 700, 420));
  // The page writes its geometry to the preferences in answer to this signal, so it must still
  // exist when the signal is sent.
  emit host.willSavePrefs();
  ASSERT_TRUE(prefs.resultWindowRect);
  EXPECT_EQ(prefs.resultWindowRect->size(), QSize(700, 420));
  EXPECT_FALSE(prefs.resultWindowIsMaximized);
  // The old page goes before its results are replaced by the new scan. The next page is never
  // shown, so its size can only come from what its constructor took from the preferences.
  window.reset();
  rescan();
  ResultWindow next(host);
  EXPECT_EQ(next.size(), QSize(700, 420));
}

// One row of the table test below: the key combination is sent to the table with one duplicate
// selected, and `check` then looks at what became of that file.
struct ActionCase {
  const char* what;
  QKeyCombination keys;
  // Marks the selected duplicate first.
  bool mark;
  // Checks the effect on `file`, the selected duplicate.
  std::function<void(const core::FilePtr& file)> check;
};

TEST_F(ResultWindowTest, EachActionOnTheSelectionOrTheMarksReachesTheCoordinator) {
  auto services = std::make_shared<testing_support::FakeDesktopServices>(dir / "desktop");
  // Puts the fake in place of the desktop services, so that opening and revealing are recorded in
  // `opened` and can be compared with the expected paths.
  testing_support::InstalledDesktopServices installed(services);
  const auto in_results = [this](const core::FilePtr& file) {
    const auto& dupes = app.results().dupes();
    return std::find(dupes.begin(), dupes.end(), file) != dupes.end();
  };
  const ActionCase cases[] = {
      {"remove marked", Qt::ControlModifier | Qt::Key_R, true,
       [&](const core::FilePtr& file) {
         EXPECT_FALSE(in_results(file));
         EXPECT_TRUE(file->path().exists()) << "removed from the results only";
       }},
      {"remove selected", Qt::ControlModifier | Qt::Key_Delete, false,
       [&](const core::FilePtr& file) {
         EXPECT_FALSE(in_results(file));
         EXPECT_TRUE(file->path().exists());
       }},
      {"ignore selected", Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Delete, false,
       [&](const core::FilePtr& file) {
         EXPECT_FALSE(in_results(file));
         EXPECT_EQ(app.ignore_list().size(), 1u);
       }},
      {"make reference", Qt::ControlModifier | Qt::Key_Space, false,
       [&](const core::FilePtr& file) {
         // The file has left the list of duplicates and leads its group now, so it is looked up
         // through the group.
         EXPECT_EQ(app.results().get_group_of_duplicate(file.get())->ref(), file);
       }},
      {"open", Qt::ControlModifier | Qt::Key_O, false,
       [&](const core::FilePtr& file) {
         EXPECT_EQ(services->opened, std::vector<tscommon::Path>{file->path()});
       }},
      {"reveal", Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_O, false,
       [&](const core::FilePtr& file) {
         // Revealing opens the folder that holds the file, where opening takes the file itself.
         EXPECT_EQ(services->opened, std::vector<tscommon::Path>{file->path().parent()});
       }},
      {"copy marked", Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_M, true,
       [&](const core::FilePtr& file) {
         // Copying runs as a job, so the files can be checked only after it has finished.
         finish_job();
         EXPECT_TRUE(file->path().exists());
         EXPECT_TRUE((dir / "dest" / std::string(file->name())).exists());
       }},
      {"move marked", Qt::ControlModifier | Qt::Key_M, true,
       [&](const core::FilePtr& file) {
         // Read before the job is finished, so that the checks keep using the old place even if
         // the move gives the file a new path.
         const tscommon::Path origin = file->path();
         finish_job();
         EXPECT_FALSE(origin.exists());
         EXPECT_TRUE((dir / "dest" / std::string(origin.name())).exists());
         EXPECT_FALSE(in_results(file));
       }},
  };
  view.dest_folder = (dir / "dest").str();
  // With this option at 0 the checks expect the file directly under "dest", with none of its
  // source folders in between.
  app.options()["copymove_dest_type"] = 0;
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new scan, and the page must be gone before the results it shows are
    // replaced. What earlier cases left behind is cleared too: an ignored pair would be missing
    // from the next scan, and a file copied to "dest" would be in the way of the move. The move is
    // the last case because it takes a file out of the scanned tree.
    window.reset();
    services->opened.clear();
    view.messages.clear();
    app.ignore_list().Clear();
    if ((dir / "dest").exists())
      (dir / "dest").rmtree();
    rescan();
    openWindow();
    const int dupe = firstDupeRow();
    // Taken before the key is sent, since several of the actions remove the row and it could not
    // be asked for its file afterwards.
    const core::FilePtr file = resultTable().row(static_cast<std::size_t>(dupe)).dupe();
    selectRow(dupe);
    if (c.mark)
      QTest::keyClick(&table(), Qt::Key_Space);
    QTest::keyClick(&table(), c.keys.key(), c.keys.keyboardModifiers());
    c.check(file);
    // Not every action reports something, but any message that does appear has to be one of
    // success.
    for (const std::string& message : view.messages)
      EXPECT_NE(message.find("successfully"), std::string::npos) << message;
  }
}

TEST_F(ResultWindowTest, TheExportShowsTheVisibleColumnsInTheirOrderOnScreen) {
  QHeaderView* header = table().horizontalHeader();
  // Both arguments are positions on screen. Size lands at position 1, before the name, while the
  // logical indexes stay as they were, so an export in logical order would fail the comparison
  // below.
  header->moveSection(header->visualIndex(column("size")), 1);
  view.dest_file = (dir / "out.csv").str();
  window->actionExportToCSV->trigger();
  const std::string csv = testing_support::read_file(dir / "out.csv");
  const std::string first_line = csv.substr(0, csv.find('\n'));
  const auto& columns = resultTable().columns();
  const std::string size_title = columns.column_by_name("size").display;
  const std::string name_title = columns.column_by_name("name").display;
  EXPECT_LT(first_line.find(size_title), first_line.find(name_title)) << first_line;
  EXPECT_EQ(first_line.find(columns.column_by_name("extension").display), std::string::npos)
      << "a hidden column is left out: " << first_line;
}

TEST_F(ResultWindowTest, ReprioritizingFromThePageReordersTheGroups) {
  // Prepared before the action is triggered, because the modal dialog holds up trigger() until
  // this function has answered it.
  const auto answered =
      testing_support::answer_modal<fkqt::PrioritizeDialog>([](fkqt::PrioritizeDialog& dialog) {
        QComboBox& categories = dialog.categoryCombobox();
        categories.setCurrentIndex(categories.findText("Filename"));
        QListView& criteria = dialog.criteriaListView();
        const QModelIndexList longest =
            criteria.model()->match(criteria.model()->index(0, 0), Qt::DisplayRole, "Longest");
        ASSERT_EQ(longest.size(), 1);
        criteria.selectionModel()->select(longest[0], QItemSelectionModel::ClearAndSelect);
        dialog.addCriteriaButton().click();
        EXPECT_EQ(dialog.prioritizationListView().model()->rowCount(), 1);
        dialog.buttonBox().button(QDialogButtonBox::Ok)->click();
      });
  window->actionReprioritize->trigger();
  EXPECT_TRUE(*answered);
  // The longest name wins in each group: "report copy.txt" has 15 characters against 14 and 10,
  // and "photo-1.jpg" has 11 against 9.
  for (const core::GroupPtr& group : app.results().groups()) {
    const std::string ref(group->ref()->name());
    EXPECT_TRUE(ref == "report copy.txt" || ref == "photo-1.jpg") << ref;
  }
  EXPECT_EQ(view.messages.size(), 1u) << "the count of changed groups";

  // Cancelled, nothing changes.
  const core::FilePtr before = app.results().groups().front()->ref();
  testing_support::answer_modal<fkqt::PrioritizeDialog>([](fkqt::PrioritizeDialog& dialog) {
    dialog.buttonBox().button(QDialogButtonBox::Cancel)->click();
  });
  window->actionReprioritize->trigger();
  EXPECT_EQ(app.results().groups().front()->ref(), before);
  // The message from the first run is still the only one, so cancelling reports nothing either.
  EXPECT_EQ(view.messages.size(), 1u);
}

// Adds a prioritize dialog whose list holds four criteria in a known order. The member `model`
// hides the inherited model() function in this class and its tests.
class PrioritizationDrag : public ResultWindowTest {
protected:
  void SetUp() override {
    ResultWindowTest::SetUp();
    model = app.create_prioritize_dialog();
    dialog = std::make_unique<fkqt::PrioritizeDialog>(*model);
    QComboBox& categories = dialog->categoryCombobox();
    categories.setCurrentIndex(categories.findText("Filename"));
    // All criteria of the category are selected, so a single click adds the four of them in the
    // order in which they are listed.
    dialog->criteriaListView().selectAll();
    dialog->addCriteriaButton().click();
    ASSERT_EQ(chosen(),
              (QStringList{"Filename (Ends with number)", "Filename (Doesn't end with number)",
                           "Filename (Longest)", "Filename (Shortest)"}));
  }

  QStringList chosen() const {
    QStringList texts;
    const QAbstractItemModel& list = dialog->prioritizationList();
    for (int row = 0; row < list.rowCount(); ++row)
      texts << list.index(row, 0).data().toString();
    return texts;
  }
  // The payload of a drag of those rows, as the view makes it from its selection.
  std::unique_ptr<QMimeData> dragged(std::initializer_list<int> rows) {
    QListView& list = dialog->prioritizationListView();
    // Rows are added to the selection one by one without clearing it, so an earlier selection
    // would become part of the payload too.
    for (int row : rows)
      list.selectionModel()->select(dialog->prioritizationList().index(row, 0),
                                    QItemSelectionModel::Select);
    return std::unique_ptr<QMimeData>(
        dialog->prioritizationList().mimeData(list.selectionModel()->selectedIndexes()));
  }

  // Declared before the dialog, which is built on a reference to it: members are destroyed in
  // reverse order, so the dialog goes first.
  std::unique_ptr<core::gui::PrioritizeDialog> model;
  std::unique_ptr<fkqt::PrioritizeDialog> dialog;
};

TEST_F(PrioritizationDrag, TwoCriteriaDroppedBelowTheLastItemGoToTheEndInOrder) {
  // Selected as 1, 0 but expected to land as 0, 1: the payload follows the order of the list, not
  // that of the selection.
  const std::unique_ptr<QMimeData> data = dragged({1, 0});
  EXPECT_EQ(data->formats(), QStringList{"application/fennikin.rowindexes"});
  // Row and column -1 with an invalid parent is how Qt reports a drop on the empty space below the
  // items.
  EXPECT_TRUE(dialog->prioritizationList().dropMimeData(data.get(), Qt::MoveAction, -1, -1, {}));
  EXPECT_EQ(chosen(),
            (QStringList{"Filename (Longest)", "Filename (Shortest)", "Filename (Ends with number)",
                         "Filename (Doesn't end with number)"}));
  EXPECT_FALSE(dialog->prioritizationListView().selectionModel()->hasSelection());
}

TEST_F(PrioritizationDrag, DropsWithoutThePayloadOrOntoAnItemAreRefused) {
  fkqt::PrioritizationList& list = dialog->prioritizationList();
  const std::unique_ptr<QMimeData> rows = dragged({0});
  QMimeData text;
  text.setText("0");
  QMimeData foreign;
  // The right format, but the list has only rows 0 to 3, so row 7 does not exist and the drop must
  // be refused.
  foreign.setData("application/fennikin.rowindexes", "7");
  // A valid parent index means that the drop hit an item instead of a gap between items.
  EXPECT_FALSE(list.dropMimeData(rows.get(), Qt::MoveAction, -1, -1, list.index(2, 0)));
  EXPECT_FALSE(list.dropMimeData(&text, Qt::MoveAction, -1, -1, {}));
  EXPECT_FALSE(list.dropMimeData(&foreign, Qt::MoveAction, -1, -1, {}));
  EXPECT_EQ(chosen().front(), "Filename (Ends with number)");
}

} // namespace
