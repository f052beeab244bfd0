/*
 * Works the page on which folders are chosen for scanning, using drops, clicks, key presses and
 * file choosers on a running application. The fixture creates the folders, then starts the
 * application; the tests act on the page or its model and compare the tree, the recent folders and
 * the application's model. Messages that would stop the test are collected in the answerer's
 * texts, so a refused folder is checked by its message. The scan types of each mode, the menus at
 * start and the saving of the folder list are covered as well.
 */
#include "qt/directories_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>

#include "qt/main_window.h"
#include "qt/platform.h"
#include "qtlib/radio_box.h"
#include "qtlib/recent.h"
#include "support/model_check.h"
#include "tests/qt/app_fixture.h"

namespace {

using testing_support::AppFixture;
using testing_support::BoxAnswerer;

// Starts with an empty scanning list: the folders exist on disk, but a test has to add those it
// wants.
class DirectoriesPage : public AppFixture {
protected:
  void SetUp() override {
    folders.create_folder("music/albums");
    folders.create_folder("music/podcasts");
    folders.create_folder("photos");
    app = start();
  }

  QString folder(const char* relative) const { return qtlib::path_to_qstring(folders / relative); }
  fkqt::DirectoriesDialog& page() { return app->directories_dialog(); }
  fkqt::DirectoriesModel& model() { return *page().directoriesModel; }

  // Declared before the application, so it is destroyed after it and can still take a message
  // during the shutdown.
  BoxAnswerer answerer;
  std::unique_ptr<fkqt::Fennikin> app;
};

TEST_F(DirectoriesPage, DroppedFoldersJoinInOrderAndLeadTheRecentFolders) {
  // Attached before the drop, so it is there when the rows are inserted; its failures are read at
  // the end.
  testing_support::ModelCheck check(&model());
  drop(*app, {folder("music"), folder("photos")});

  ASSERT_EQ(model().rowCount(), 2);
  EXPECT_EQ(model().index(0, 0).data().toString(), folder("music"));
  EXPECT_EQ(model().index(1, 0).data().toString(), folder("photos"));
  // The newest comes first: music was added, then photos, so the recent list is the reverse of the
  // tree.
  EXPECT_EQ(page().recentFolders->items(), (QStringList{folder("photos"), folder("music")}));
  // The button has no menu at start and gets one with the first recent folder.
  EXPECT_NE(page().addFolderButton->menu(), nullptr);
  EXPECT_TRUE(answerer.texts.empty());
  EXPECT_TRUE(check.failures().empty()) << testing::PrintToString(check.failures());
}

TEST_F(DirectoriesPage, AFolderFromTheChooserIsAddedAndRemembered) {
  {
    // Plays a cancelled chooser. The scope ends it before the next one is set up, and cancelling
    // must leave the list and the remembered folder as they were.
    testing_support::ChooserAnswerer cancel({});
    QTest::mouseClick(page().addFolderButton, Qt::LeftButton);
    EXPECT_EQ(cancel.caption, "Select a folder to add to the scanning list");
  }
  EXPECT_EQ(model().rowCount(), 0);
  EXPECT_EQ(page().lastAddedFolder, fkqt::INITIAL_FOLDER_IN_DIALOGS());

  testing_support::ChooserAnswerer choose(folder("photos"));
  QTest::mouseClick(page().addFolderButton, Qt::LeftButton);
  ASSERT_EQ(model().rowCount(), 1);
  EXPECT_EQ(model().index(0, 0).data().toString(), folder("photos"));
  EXPECT_EQ(page().lastAddedFolder, folder("photos"));
  EXPECT_EQ(page().recentFolders->items(), QStringList{folder("photos")});
}

TEST_F(DirectoriesPage, BadDropsAreReportedOrRefused) {
  std::unique_ptr<QMimeData> remote(uri_list("https://example.org/music\r\n"));
  // The model accepts the drop as handled even though no folder joins; the web address leads to a
  // message instead.
  EXPECT_TRUE(model().dropMimeData(remote.get(), Qt::CopyAction, -1, -1, {}));
  ASSERT_EQ(answerer.texts.size(), 1u);
  EXPECT_EQ(answerer.texts[0], "'' does not exist.");

  QMimeData text_only;
  text_only.setText(folder("music"));
  // Plain text is refused although it spells an existing folder, because a drop must carry a list
  // of addresses.
  EXPECT_FALSE(model().dropMimeData(&text_only, Qt::CopyAction, -1, -1, {}));

  drop(*app, {folder("gone")});
  EXPECT_EQ(answerer.texts.back(), "'" + (folders / "gone").str() + "' does not exist.");
  EXPECT_EQ(model().rowCount(), 0);
}

TEST_F(DirectoriesPage, ARecentFolderThatVanishedIsReported) {
  folders.create_folder("old");
  drop(*app, {folder("old")});
  // The folder has to leave both the scanning list and the disk but stay among the recent ones,
  // which is the state this test needs.
  app->model().remove_directories({0});
  (folders / "old").rmdir();

  // Emitting the signal stands for picking the entry from the menu.
  emit page().recentFolders->mustOpenItem(folder("old"));
  EXPECT_EQ(answerer.texts.back(), "'" + (folders / "old").str() + "' does not exist.");
  EXPECT_EQ(model().rowCount(), 0);
}

TEST_F(DirectoriesPage, StatesAreShownAndEditedThroughTheModel) {
  testing_support::ModelCheck check(&model());
  drop(*app, {folder("music")});
  // The indexes are kept through the edits below, which change states and leave the rows in place;
  // a plain index would not follow moved rows.
  const QModelIndex music = model().index(0, 0);
  ASSERT_EQ(model().rowCount(music), 2);
  const QModelIndex albums = model().index(0, 1, music);
  EXPECT_EQ(albums.data().toString(), "Normal");
  EXPECT_TRUE(model().flags(albums) & Qt::ItemIsEditable);
  EXPECT_FALSE(model().flags(albums.siblingAtColumn(0)) & Qt::ItemIsEditable);
  // The invalid index is the root, so folders can be dropped on the empty area of the tree.
  EXPECT_TRUE(model().flags({}) & Qt::ItemIsDropEnabled);

  EXPECT_TRUE(model().setData(music.siblingAtColumn(1), 1, Qt::EditRole));
  // The state was set on the parent only; albums has none of its own and takes over Reference.
  EXPECT_EQ(albums.data().toString(), "Reference");
  EXPECT_EQ(albums.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
  // A state of its own wins over the parent's: 0 is Normal, 1 Reference and 2 Excluded.
  EXPECT_TRUE(model().setData(albums, 2, Qt::EditRole));
  EXPECT_EQ(albums.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
  EXPECT_EQ(app->model().directories().get_state(folders / "music/albums"),
            core::DirectoryState::Excluded);
  // Edits are taken only with the edit role and only in the state column; others return false.
  EXPECT_FALSE(model().setData(albums, 1, Qt::DisplayRole));
  EXPECT_FALSE(model().setData(albums.siblingAtColumn(0), 1, Qt::EditRole));
  EXPECT_TRUE(check.failures().empty()) << testing::PrintToString(check.failures());
}

TEST_F(DirectoriesPage, TheStateEditorIsAComboBoxThatCommitsTheChosenState) {
  drop(*app, {folder("music")});
  page().treeView->setCurrentIndex(model().index(0, 1));
  page().treeView->edit(model().index(0, 1));
  // The view creates the editor as a child when editing starts, so it can be found only after
  // edit().
  auto* editor = page().treeView->findChild<QComboBox*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->currentIndex(), 0);
  editor->setCurrentIndex(2);
  // Changing the index from code does not emit activated, which comes from a user's choice, so the
  // test emits it itself.
  emit editor->activated(2);
  EXPECT_EQ(app->model().directories().get_state(folders / "music"),
            core::DirectoryState::Excluded);
}

TEST_F(DirectoriesPage, TheRemoveButtonFollowsTheSelection) {
  drop(*app, {folder("music"), folder("photos")});
  EXPECT_FALSE(page().removeFolderButton->isEnabled());
  // With nothing selected the Delete key must not remove a folder.
  QTest::keyClick(page().treeView, Qt::Key_Delete);
  EXPECT_EQ(model().rowCount(), 2);

  // Selects the whole row without making it current, so the button is shown to follow the
  // selection.
  page().treeView->selectionModel()->select(model().index(1, 0), QItemSelectionModel::Select |
                                                                     QItemSelectionModel::Rows);
  EXPECT_TRUE(page().removeFolderButton->isEnabled());
  QTest::mouseClick(page().removeFolderButton, Qt::LeftButton);
  ASSERT_EQ(model().rowCount(), 1);
  EXPECT_EQ(model().index(0, 0).data().toString(), folder("music"));
  // The removed row took the selection with it, so the button is disabled again.
  EXPECT_FALSE(page().removeFolderButton->isEnabled());
}

TEST_F(DirectoriesPage, TheScanTypeIsKeptPerMode) {
  QComboBox& types = *page().scanTypeComboBox;
  EXPECT_EQ(types.count(), 3);
  // Folders is chosen in the standard mode and must survive the visit to both other modes below.
  choose_scan_type(*app, core::ScanType::Folders);
  page().appModeRadioBox->set_selected_index(1);
  EXPECT_EQ(app->model().app_mode(), core::AppMode::Music);
  EXPECT_EQ(types.count(), 5);
  // A change of mode must also pass that mode's stored scan type on to the scan options, where it
  // is kept as a number.
  EXPECT_EQ(app->model().options().at("scan_type"),
            tscommon::Value(static_cast<int>(app->prefs().get_scan_type(fkqt::AppMode::Music))));

  page().appModeRadioBox->set_selected_index(2);
  EXPECT_EQ(types.count(), 2);
  // Back at index 0 the list is filled again, and the entry chosen earlier has to be current, not
  // merely the first one.
  page().appModeRadioBox->set_selected_index(0);
  EXPECT_EQ(types.currentText(), "Folders");
  EXPECT_EQ(app->model().options().at("scan_type"),
            tscommon::Value(static_cast<int>(core::ScanType::Folders)));
}

TEST_F(DirectoriesPage, MenusAndButtonsAsAtStart) {
  EXPECT_EQ(page().addFolderButton->menu(), nullptr);
  EXPECT_EQ(page().loadResultsButton->menu(), nullptr);
  EXPECT_TRUE(page().scanButton->isDefault());
  EXPECT_EQ(page().treeView->header()->sectionSize(1), 100);
  QStringList file_menu;
  // Separators are actions as well and appear in the list as entries without text.
  for (QAction* action : app->main_window().menuFile->actions())
    file_menu << action->text();
  EXPECT_EQ(file_menu,
            (QStringList{"Load Results...", "Load Recent Results", "", "Clear Picture Cache", "",
                         "Load Directories...", "Save Directories...", "", "Quit"}));

  // The first recent result gives the button its menu; the file itself is never created.
  app->recentResults().insertItem(folder("results.fennikin"));
  EXPECT_NE(page().loadResultsButton->menu(), nullptr);
}

TEST_F(DirectoriesPage, ADamagedDirectoriesFileIsReportedAndTheSelectionKept) {
  drop(*app, {folder("music")});
  // The text breaks off inside an element, so it cannot be parsed.
  const tscommon::Path damaged = folders.create_file("saved.fennikindirs", "<directories><root");
  app->model().load_directories(damaged);
  EXPECT_EQ(answerer.texts.back(), "'" + damaged.str() + "' is not a readable directories file.");
  // A failed load must neither clear the current folders nor, as checked below, write to the
  // damaged file.
  ASSERT_EQ(model().rowCount(), 1);
  EXPECT_EQ(model().index(0, 0).data().toString(), folder("music"));
  EXPECT_EQ(testing_support::read_file(damaged), "<directories><root");

  const tscommon::Path saved = folders / "kept.fennikindirs";
  // A round trip after the failure: the list is replaced by photos, saved, emptied and loaded, so
  // the single row can only come from the file.
  app->model().remove_directories({0});
  drop(*app, {folder("photos")});
  app->model().save_directories_as(saved);
  app->model().remove_directories({0});
  app->model().load_directories(saved);
  ASSERT_EQ(model().rowCount(), 1);
  EXPECT_EQ(model().index(0, 0).data().toString(), folder("photos"));
}

} // namespace
