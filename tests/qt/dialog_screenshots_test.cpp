// The dialogs of the desktop application grabbed into PNGs, to be looked at: the options dialog
// of each mode (both pages), the two list pages, the problems, the re-prioritize and the deletion
// options dialogs. FENNIKIN_SCREENSHOT_DIR names the folder; otherwise they go to a temporary
// one and are only checked.

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "core/gui/ignore_list_dialog.h"
#include "core/gui/prioritize_dialog.h"
#include "core/gui/problem_dialog.h"
#include "core/se/file.h"
#include "qt/deletion_options_dialog.h"
#include "qt/exclude_list_dialog.h"
#include "qt/ignore_list_dialog.h"
#include "qt/main_window.h"
#include "qt/me/preferences_dialog.h"
#include "qt/pe/preferences_dialog.h"
#include "qt/prioritize_dialog.h"
#include "qt/problem_dialog.h"
#include "qt/se/preferences_dialog.h"
#include "qtlib/search_edit.h"
#include "tests/qt/app_fixture.h"
#include "tests/qt/modal.h"

namespace {

class DialogScreenshots : public testing_support::AppFixture {
protected:
  // Grabs a widget into a PNG; the suffix of the name selects the format. The fatal assertion
  // leaves only this helper, so after a failed grab the test goes on with the next picture.
  void save(QWidget& widget, const char* name) {
    widget.show();
    // Lets pending layout and paint events run first, so the grab shows the finished widget.
    QCoreApplication::processEvents();
    const QImage image = widget.grab().toImage();
    ASSERT_FALSE(image.isNull()) << name;
    const char* target = std::getenv("FENNIKIN_SCREENSHOT_DIR");
    // The folder from the environment must already exist, since nothing here creates it; saving
    // into a missing one fails the expectation below.
    const tscommon::Path folder = target ? tscommon::Path(target) : folders.path();
    EXPECT_TRUE(image.save(qtlib::path_to_qstring(folder / tscommon::Path(name))));
  }
};

TEST_F(DialogScreenshots, EveryDialog) {
  auto app = start();
  const auto preferences = [&](fkqt::PreferencesDialogBase& dialog, const char* general,
                               const char* display) {
    dialog.load();
    save(dialog, general);
    // Pages count from 0, so this is the second one.
    dialog.tabs().setCurrentIndex(1);
    save(dialog, display);
    dialog.close();
  };
  {
    // The braces destroy each dialog before the one of the next mode is built.
    fkqt::se::PreferencesDialog dialog(app->prefs());
    preferences(dialog, "options-standard.png", "options-display.png");
  }
  {
    fkqt::me::PreferencesDialog dialog(app->prefs());
    preferences(dialog, "options-music.png", "options-music-display.png");
  }
  {
    fkqt::pe::PreferencesDialog dialog(app->prefs());
    preferences(dialog, "options-picture.png", "options-picture-display.png");
  }

  app->model().ignore_list().Ignore("/home/ann/Pictures/beach.jpg",
                                    "/home/ann/Downloads/beach (1).jpg");
  // The pair above went straight into the list, past the dialog, so the dialog is refreshed before
  // its page is opened.
  app->model().ignore_list_dialog().refresh();
  app->ignoreListTriggered();
  // The list is a page of the main window, so the window is grabbed and not a dialog.
  save(app->main_window(), "ignore-list.png");

  fkqt::ExcludeListDialog& exclusions = app->excludeListDialog();
  app->excludeListTriggered();
  for (const char* expression : {".*\\.tmp", ".*/node_modules/.*"}) {
    exclusions.inputLine().setText(expression);
    exclusions.addButton().click();
  }
  // Typed in again to be tried out and not added: the path below ends in .tmp, so the expression
  // matches it and the picture shows the outcome of a test.
  exclusions.inputLine().setText(".*\\.tmp");
  exclusions.testLine().setText("/home/ann/report.tmp");
  exclusions.testButton().click();
  save(app->main_window(), "exclusion-list.png");

  auto file =
      std::make_shared<core::se::File>(tscommon::Path("/home/ann/Backup/phone/IMG_2041.jpg"));
  app->model().results().problems() = {
      {file, "'/home/ann/Backup/phone/IMG_2041.jpg' changed since the scan"}};
  // The problems were assigned behind the dialog's back, so it has to read them again.
  app->model().problem_dialog().refresh();
  save(app->problemDialog(), "problems.png");
  app->problemDialog().close();

  // As a deletion shows it, links chosen on a file system that cannot share blocks.
  testing_support::answer_modal<fkqt::DeletionOptions>([&](fkqt::DeletionOptions& dialog) {
    // Link types are enabled only once links are wanted; then the disabled clone choice stands out
    // from the others.
    dialog.linkCheckbox->click();
    // Saving runs the event loop again from inside the answer. That cannot start the answer twice,
    // because answer_modal stops its timer before calling it.
    save(dialog, "deletion-options.png");
    // Ends the modal loop; without it show() below would never return, and rejecting makes it
    // return false.
    dialog.reject();
  });
  EXPECT_FALSE(app->model().deletion_options().show(2, std::string("ext4 cannot share blocks")));
}

TEST_F(DialogScreenshots, ReprioritizeDialog) {
  // Both files hold the same 20000 bytes under different names, so a scan by contents puts them
  // into one group.
  folders.create_file("a/beach.jpg", std::string(20000, 'b'));
  folders.create_file("b/beach (1).jpg", std::string(20000, 'b'));
  // Declared before the application, so it is in place during the start and outlives the
  // application.
  testing_support::BoxAnswerer answerer;
  auto app = start();
  drop(*app, {qtlib::path_to_qstring(folders.path())});
  choose_scan_type(*app, core::ScanType::Contents);
  QTest::mouseClick(app->directories_dialog().scanButton, Qt::LeftButton);
  // Prioritizing works on the groups of a finished scan, so the test waits here and stops if there
  // is not exactly one.
  ASSERT_EQ(wait_for_groups(*app), 1);
  const auto model = app->model().create_prioritize_dialog();
  // The dialog is built on the model, which is declared first and therefore outlives it.
  fkqt::PrioritizeDialog dialog(*model);
  // The category is looked up by its text and not by position; a missing text would give -1 and
  // leave the box without a choice.
  dialog.categoryCombobox().setCurrentIndex(dialog.categoryCombobox().findText("Filename"));
  dialog.criteriaListView().selectAll();
  dialog.addCriteriaButton().click();
  save(dialog, "reprioritize.png");
}

} // namespace
