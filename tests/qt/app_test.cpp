/*
 * Runs the whole application against temporary settings, data and scan folders, from start to quit
 * and start again. Most tests write settings or files first, then call start(), then act through
 * pages, actions or slots, and finally look at the model, the windows or what was stored. Files
 * and settings must be written before start() when the application is to load them. Scans and some
 * deletions finish in the event loop, so tests wait for them, and a BoxAnswerer replies to the
 * questions that would otherwise block.
 */
#include "qt/app.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>

#include "core/gui/result_table.h"
#include "qt/main_window.h"
#include "support/temp_dir.h"
#include "tests/qt/app_fixture.h"

namespace {

using testing_support::AppFixture;
using testing_support::BoxAnswerer;
using testing_support::read_file;

class Application : public AppFixture {
protected:
  // Two copies of one file, and a third file of other bytes; above the small-file threshold.
  void make_duplicates() {
    // The third file has the same length as the copies, so only a comparison of contents keeps it
    // out of their group.
    const std::string bytes(20000, 's');
    folders.create_file("photos/a.jpg", bytes);
    folders.create_file("backup/a copy.jpg", bytes);
    folders.create_file("photos/other.jpg", std::string(20000, 'o'));
  }

  void check_tabs_and_menus(fkqt::Fennikin* app);

  // Reads the menu bar at the moment of the call, in the order shown.
  QStringList menu_titles(fkqt::Fennikin& app) {
    QStringList titles;
    for (QAction* action : app.main_window().menubar->actions())
      titles << action->text();
    return titles;
  }
};

TEST_F(Application, ScansAFolderShowsTheGroupsAndRestoresTheSelectionAtTheNextStart) {
  make_duplicates();
  const QString folder = qtlib::path_to_qstring(folders.path());
  {
    // The block ends the first application and its answerer before the saved files are read and a
    // second application starts on the same folders.
    BoxAnswerer answerer(QMessageBox::Yes);
    auto app = start();
    EXPECT_TRUE(app->main_window().isVisible());
    EXPECT_EQ(menu_titles(*app), (QStringList{"File", "View", "Help"}));
    drop(*app, {folder});
    choose_scan_type(*app, core::ScanType::Contents);
    QTest::mouseClick(app->directories_dialog().scanButton, Qt::LeftButton);

    ASSERT_EQ(wait_for_groups(*app), 1);
    const core::gui::ResultTable& rows = *app->model().result_table();
    ASSERT_EQ(rows.size(), 2u);
    // Sorted because the test does not fix which of the two copies becomes the reference and so
    // comes first.
    QStringList names{QString::fromStdString(rows.get_row_value(0, "name")),
                      QString::fromStdString(rows.get_row_value(1, "name"))};
    names.sort();
    EXPECT_EQ(names, (QStringList{"a copy.jpg", "a.jpg"}));
    EXPECT_EQ(app->main_window().getWidgetAtIndex(app->main_window().getCurrentIndex()),
              app->resultWindow());
    // Nothing may have asked a question so far, so the single text found after quitting must be
    // the quit question.
    EXPECT_TRUE(answerer.texts.empty());

    app->actionQuit->trigger();
    EXPECT_TRUE(app->shutting_down());
    ASSERT_EQ(answerer.texts.size(), 1u);
    EXPECT_EQ(answerer.texts[0], "You have unsaved results, do you really want to quit?");
  }
  // The second start below depends on what is saved here: the folder comes back from this file.
  EXPECT_NE(read_file(appdata / "last_directories.xml").find(folders.path().str()),
            std::string::npos);
  EXPECT_TRUE((appdata / "ignore_list.xml").exists());
  EXPECT_TRUE((appdata / "exclude_list.xml").exists());
  EXPECT_EQ(QSettings().value("RecentFolders").toStringList(), QStringList{folder});

  auto again = start();
  ASSERT_EQ(again->model().directory_tree().children().size(), 1u);
  EXPECT_EQ(again->model().directory_tree()[0].name(), folders.path().str());
  EXPECT_EQ(again->directories_dialog().scanTypeComboBox->currentText(), "Contents");
}

TEST_F(Application, QuittingWithUnsavedResultsAndAnsweringNoKeepsItRunning) {
  make_duplicates();
  BoxAnswerer answerer(QMessageBox::No);
  auto app = start();
  drop(*app, {qtlib::path_to_qstring(folders.path())});
  choose_scan_type(*app, core::ScanType::Contents);
  app->directories_dialog().scanButtonClicked();
  ASSERT_EQ(wait_for_groups(*app), 1);

  // A shortcut reaches only an active window, so the test waits for activation before it sends
  // Ctrl+Q.
  app->main_window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&app->main_window()));
  QTest::keyClick(&app->main_window(), Qt::Key_Q, Qt::ControlModifier);
  ASSERT_EQ(answerer.texts.size(), 1u);
  EXPECT_FALSE(app->shutting_down());
  EXPECT_TRUE(app->main_window().isVisible());
  // The folder list is written on the way out, so its absence shows that the refused quit stopped
  // before saving.
  EXPECT_FALSE((appdata / "last_directories.xml").exists());

  // A new scan over unsaved results asks first; No leaves the results page as it was.
  fkqt::ResultWindow* page = app->resultWindow();
  app->directories_dialog().scanButtonClicked();
  ASSERT_EQ(answerer.texts.size(), 2u);
  EXPECT_EQ(answerer.texts.back(), "You have unsaved results, do you really want to continue?");
  EXPECT_EQ(app->resultWindow(), page);
}

// The third case stores nothing and expects the tabbed window, which makes that the default.
TEST_F(Application, TheMainWindowVariantFollowsThePreference) {
  const struct {
    const char* stored;
    bool tab_widget;
  } cases[] = {
      {"TabsDefaultPosition=false\n", false}, {"TabsDefaultPosition=true\n", true}, {"", true}};
  for (const auto& c : cases) {
    settings.write(c.stored);
    auto app = start();
    EXPECT_EQ(dynamic_cast<fkqt::TabWindow*>(&app->main_window()) != nullptr, c.tab_widget)
        << c.stored;
    // Right after start only the directories page has a tab.
    EXPECT_EQ(app->main_window().getCount(), 1);
  }
}

// Both variants: the tab bar beside the menu bar keeps its tabs in step with its stack of pages.
TEST_F(Application, TheMainWindowTakesItsStoredGeometryAndStoresItAtTheEnd) {
  settings.write("MainWindowIsMaximized=true\n");
  // The temporary application is destroyed at the end of this statement, before other settings are
  // written for the next one.
  EXPECT_TRUE(start()->main_window().isMaximized());

  settings.write("MainWindowRect=30, 40, 700, 500\n");
  auto app = start();
  EXPECT_FALSE(app->main_window().isMaximized());
  // The stored numbers are x, y, width and height, so 30, 40, 700, 500 gives a size of 700 by 500.
  EXPECT_EQ(app->main_window().size(), QSize(700, 500));
  app->main_window().resize(800, 600);
  // Shuts down explicitly so that the stored values can be read while the application object still
  // exists.
  app->shutdown();
  const QStringList stored = QSettings().value("MainWindowRect").toStringList();
  ASSERT_EQ(stored.size(), 4);
  EXPECT_EQ(stored[2], "800");
  EXPECT_EQ(stored[3], "600");
  EXPECT_EQ(QSettings().value("MainWindowIsMaximized").toString(), "false");
}

TEST_F(Application, TabsAndMenusFollowTheCurrentPage) {
  make_duplicates();
  BoxAnswerer answerer;
  for (const char* variant : {"TabsDefaultPosition=true\n", "TabsDefaultPosition=false\n"}) {
    SCOPED_TRACE(variant);
    settings.write(variant);
    // The temporary from start() lives until the full expression ends, so the raw pointer stays
    // valid for the whole call.
    check_tabs_and_menus(start().get());
  }
}

// The steps build on one another: no results, then a scan, then switching, closing and reopening
// pages. The directories page is at index 0 throughout and the results page, when shown, at index
// 1.
void Application::check_tabs_and_menus(fkqt::Fennikin* app) {
  fkqt::MainWindow& window = app->main_window();
  auto& page = app->directories_dialog();

  // Without a scan there is no results page to show, so the request leaves the window with its one
  // tab.
  app->showResultsWindow();
  EXPECT_EQ(window.getCount(), 1);
  EXPECT_FALSE(app->actionDirectoriesWindow->isEnabled());
  EXPECT_FALSE(page.actionShowResultsWindow->isEnabled());
  // Asking to close the directories tab has no effect.
  window.onTabCloseRequested(0);
  EXPECT_EQ(window.getCount(), 1);

  drop(*app, {qtlib::path_to_qstring(folders.path())});
  choose_scan_type(*app, core::ScanType::Contents);
  page.scanButtonClicked();
  ASSERT_EQ(wait_for_groups(*app), 1);
  ASSERT_EQ(window.getCount(), 2);
  EXPECT_TRUE(app->actionDirectoriesWindow->isEnabled());
  // The action for the page already shown is disabled, and loading directories is offered only
  // while their page is current. Marking works the other way round, being enabled on the results
  // page.
  EXPECT_FALSE(page.actionShowResultsWindow->isEnabled());
  EXPECT_FALSE(page.actionLoadDirectories->isEnabled());
  EXPECT_TRUE(window.menuMark->isEnabled());

  app->showDirectoriesWindow();
  EXPECT_TRUE(page.actionLoadDirectories->isEnabled());
  EXPECT_TRUE(page.actionShowResultsWindow->isEnabled());
  EXPECT_FALSE(window.menuMark->isEnabled());
  EXPECT_FALSE(app->actionDirectoriesWindow->isEnabled());

  // Closing the results tab keeps the page, which comes back on request.
  window.onTabCloseRequested(1);
  EXPECT_EQ(window.getCount(), 1);
  page.actionShowResultsWindow->trigger();
  EXPECT_EQ(window.getCount(), 2);
  EXPECT_EQ(window.getCurrentIndex(), 1);
  EXPECT_EQ(window.getWidgetAtIndex(1), app->resultWindow());

  // Hiding the tab bar keeps the current page.
  window.actionToggleTabs->trigger();
  EXPECT_FALSE(window.actionToggleTabs->isChecked());
  EXPECT_EQ(window.getCurrentIndex(), 1);
}

TEST_F(Application, ANewScanReplacesTheResultsPage) {
  make_duplicates();
  BoxAnswerer answerer(QMessageBox::Yes);
  auto app = start();
  drop(*app, {qtlib::path_to_qstring(folders.path())});
  choose_scan_type(*app, core::ScanType::Contents);
  app->directories_dialog().scanButtonClicked();
  ASSERT_EQ(wait_for_groups(*app), 1);
  // A QPointer becomes null when its object is destroyed, so it can show that the old page is
  // really gone and not just hidden.
  QPointer<fkqt::ResultWindow> first = app->resultWindow();

  app->directories_dialog().scanButtonClicked();
  ASSERT_EQ(wait_for_groups(*app), 1);
  // qWaitFor runs the event loop, which gives a deferred deletion the chance to happen.
  EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }));
  // Still two tabs: the new results page took the place of the old one and was not added beside
  // it.
  EXPECT_EQ(app->main_window().getCount(), 2);
}

TEST_F(Application, TheOptionsFollowThePreferences) {
  settings.write("IgnoreSmallFiles=true\nSmallFileThreshold=20\nScanTagArtist=true\n"
                 "ScanTagTitle=false\nUseRegexp=true\n");
  auto app = start();
  const core::Options& options = app->model().options();
  // The preference counts in units of 1024 bytes, so 20 becomes 20480 in the options.
  EXPECT_EQ(options.at("size_threshold"), tscommon::Value(std::int64_t{20 * 1024}));
  // The option is the opposite of the preference: with regular expressions in use, the filter text
  // must not be escaped.
  EXPECT_EQ(options.at("escape_filter_regexp"), tscommon::Value(false));
  const auto* tags = options.at("scanned_tags").list();
  // Stops here if the option is not a list, since the searches below dereference the pointer.
  ASSERT_NE(tags, nullptr);
  EXPECT_NE(std::find(tags->begin(), tags->end(), tscommon::Value("artist")), tags->end());
  EXPECT_EQ(std::find(tags->begin(), tags->end(), tscommon::Value("title")), tags->end());

  app->set_default("DebugMode", true);
  EXPECT_EQ(app->get_default("DebugMode"), tscommon::Value(true));
  // An unknown key gives no value at all, which differs from a stored false.
  EXPECT_EQ(app->get_default("NoSuchKey"), std::nullopt);
}

TEST_F(Application, TheChosenFileGetsTheExtensionOnceAndCancellingGivesNothing) {
  auto app = start();
  // An empty choice makes the chooser cancel. "out" gains ".csv", and "out.csv" stays as it is
  // instead of becoming "out.csv.csv".
  const struct {
    QString chosen;
    std::string expected;
  } cases[] = {
      {{}, {}},
      {qtlib::path_to_qstring(folders / "out"), (folders / "out.csv").str()},
      {qtlib::path_to_qstring(folders / "out.csv"), (folders / "out.csv").str()},
  };
  for (const auto& c : cases) {
    // Has to exist before the call below, which returns only after the chooser has been answered.
    testing_support::ChooserAnswerer chooser(c.chosen);
    EXPECT_EQ(app->select_dest_file("Select a destination for your exported CSV", "csv"),
              c.expected)
        << qtlib::from_qstring(c.chosen);
    EXPECT_EQ(chooser.caption, "Select a destination for your exported CSV");
  }
  // Choosing a destination only yields a path; no file is created by it.
  EXPECT_FALSE((folders / "out.csv").exists());
}

TEST_F(Application, ADamagedListFileIsSetAsideAndTheSelectionStartsEmpty) {
  // The text breaks off inside a tag, so it cannot be parsed. The application must still start,
  // with the file kept under a new name instead of being lost.
  appdata.create_file("last_directories.xml", "<directories><root_dir");
  auto app = start();
  EXPECT_TRUE(app->model().directory_tree().children().empty());
  EXPECT_TRUE((appdata / "last_directories.xml.damaged").exists());
}

} // namespace
