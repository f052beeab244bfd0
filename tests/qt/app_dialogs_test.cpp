// The controller's dialogs on real results: deleting with the options dialog, the problems after
// a failed job, the options dialogs and the two list pages.

#include <filesystem>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QTableView>

#include "core/gui/result_table.h"
#include "core/selection/exclude_list.h"
#include "qt/deletion_options_dialog.h"
#include "qt/exclude_list_dialog.h"
#include "qt/ignore_list_dialog.h"
#include "qt/main_window.h"
#include "qt/preferences_dialog.h"
#include "qt/problem_dialog.h"
#include "qtlib/radio_box.h"
#include "qtlib/search_edit.h"
#include "support/fake_desktop_services.h"
#include "tests/qt/app_fixture.h"
#include "tests/qt/modal.h"

namespace {

using testing_support::answer_modal;
using testing_support::BoxAnswerer;

class AppDialogs : public testing_support::AppFixture {
protected:
  // Three copies of one file and another of the same size; above the small-file threshold.
  void make_copies() {
    // 20000 bytes is over the default threshold of 10240. The other file has the same size but
    // different bytes, so a scan by contents must leave it out of the group.
    const std::string bytes(20000, 's');
    folders.create_file("photos/a.jpg", bytes);
    folders.create_file("backup/a copy.jpg", bytes);
    folders.create_file("old/a (2).jpg", bytes);
    folders.create_file("photos/other.jpg", std::string(20000, 'o'));
  }

  // Scans the folders by contents through the directories page.
  int scan(fkqt::Fennikin& app) {
    // Gives the number of groups, or 0 when none appears in time, so callers assert on the result
    // before they use any group.
    drop(app, {qtlib::path_to_qstring(folders.path())});
    choose_scan_type(app, core::ScanType::Contents);
    QTest::mouseClick(app.directories_dialog().scanButton, Qt::LeftButton);
    return wait_for_groups(app);
  }

  // Runs the event loop while it waits, for up to 20 seconds, and gives false if the job is still
  // running then.
  static bool job_done(fkqt::Fennikin& app) {
    return QTest::qWaitFor([&] { return !app.model().progress_window().job_running(); }, 20000);
  }

  // Looks the button up by its exact text among those of the button box, and gives null when none
  // has it.
  static QPushButton* proceed(fkqt::DeletionOptions& dialog) {
    for (QAbstractButton* button : dialog.buttonBox->buttons()) {
      if (button->text() == "Proceed")
        return qobject_cast<QPushButton*>(button);
    }
    return nullptr;
  }

  // Must stay declared before `installed`, which is constructed from it; members are initialised
  // in the order of their declaration. The appdata folder belongs to the base class and so exists
  // already.
  std::shared_ptr<testing_support::FakeDesktopServices> services =
      std::make_shared<testing_support::FakeDesktopServices>(appdata / "desktop");
  testing_support::InstalledDesktopServices installed{services};
};

TEST_F(AppDialogs, DeletingMarkedWithHardLinksChosenLeavesLinksToTheReference) {
  make_copies();
  BoxAnswerer answerer;
  auto app = start();
  ASSERT_EQ(scan(*app), 1);
  // The reference and the paths of the duplicates are copied now, because the results hold no
  // groups once the deletion has succeeded.
  const core::FilePtr reference = app->model().results().groups().front()->ref();
  std::vector<tscommon::Path> dupes;
  for (const core::FilePtr& file : app->model().results().dupes())
    dupes.push_back(file->path());
  ASSERT_EQ(dupes.size(), 2u);

  fkqt::ResultWindow& page = *app->resultWindow();
  page.actionMarkAll->trigger();
  // The handler is set up before the action is triggered, since the dialog has to be answered
  // while it is open. The value read through `answered` afterwards shows that the handler did run;
  // without that check its expectations could be skipped unnoticed.
  const auto answered = answer_modal<fkqt::DeletionOptions>([](fkqt::DeletionOptions& dialog) {
    EXPECT_EQ(dialog.msgLabel->text(), "You are sending 2 file(s) to the Trash.");
    dialog.linkCheckbox->click();
    dialog.linkTypeRadio->buttons()[1]->click();
    proceed(dialog)->click();
  });
  page.actionDeleteMarked->trigger();
  ASSERT_TRUE(*answered);
  ASSERT_TRUE(job_done(*app));
  // The end of the job and the update of the results are awaited separately, as the second may
  // follow the first.
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->model().results().groups().empty(); }, 5000));

  for (const tscommon::Path& dupe : dupes) {
    const std::filesystem::path path(dupe.str());
    // equivalent() follows symbolic links, so it would hold for them as well. Ruling out a symlink
    // first is what proves that the path is a hard link to the reference.
    EXPECT_FALSE(std::filesystem::is_symlink(path)) << dupe.str();
    EXPECT_TRUE(std::filesystem::equivalent(path, reference->path().str())) << dupe.str();
  }
  EXPECT_EQ(services->trash_requests.size(), 2u) << "the duplicates went to the trash";
  // The links share the reference's data, so its bytes are checked as well to show that linking
  // did not alter them.
  EXPECT_EQ(testing_support::read_file(reference->path()), std::string(20000, 's'));
  EXPECT_EQ(answerer.texts,
            std::vector<std::string>{"All marked files were successfully sent to Trash."});
}

TEST_F(AppDialogs, AFailedDeletionListsItsProblemInTheProblemsDialog) {
  make_copies();
  BoxAnswerer answerer;
  auto app = start();
  ASSERT_EQ(scan(*app), 1);
  fkqt::ResultWindow& page = *app->resultWindow();
  page.actionMarkAll->trigger();
  // One duplicate changes after the scan: it no longer matches its reference.
  const core::FilePtr changed = app->model().results().dupes().front();
  // Cuts the scanned folder and the separator off the path, as create_file is given relative
  // names: with the folder "/t", "/t/old/a (2).jpg" becomes "old/a (2).jpg". The new content is
  // again 20000 bytes, so the size alone does not give the change away.
  folders.create_file(changed->path().str().substr(folders.path().str().size() + 1),
                      std::string(20000, 'x'));

  answer_modal<fkqt::DeletionOptions>(
      [](fkqt::DeletionOptions& dialog) { proceed(dialog)->click(); });
  page.actionDeleteMarked->trigger();
  ASSERT_TRUE(job_done(*app));

  fkqt::ProblemDialog& problems = app->problemDialog();
  ASSERT_TRUE(QTest::qWaitFor([&] { return problems.isVisible(); }, 5000));
  // Being modeless, the dialog can be driven by direct calls below, without a handler set up in
  // advance.
  EXPECT_FALSE(problems.isModal());
  QAbstractItemModel& rows = *problems.tableView().model();
  // Both duplicates were marked but only one was changed, so the other must not be listed.
  ASSERT_EQ(rows.rowCount(), 1);
  EXPECT_EQ(rows.index(0, 0).data().toString(), qtlib::path_to_qstring(changed->path()));
  EXPECT_TRUE(rows.index(0, 1).data().toString().contains("changed since the scan"))
      << rows.index(0, 1).data().toString().toStdString();
  EXPECT_EQ(testing_support::read_file(changed->path()), std::string(20000, 'x'))
      << "the changed file is kept";
  // The duplicate that failed stays in the results, while the one that was deleted is gone from
  // them.
  EXPECT_EQ(app->model().results().dupes(), std::vector<core::FilePtr>{changed});

  problems.tableView().selectRow(0);
  problems.revealButton().click();
  // Revealing opens the folder that holds the file, not the file itself.
  EXPECT_EQ(services->opened, std::vector<tscommon::Path>{changed->path().parent()});
  problems.closeButton().click();
  EXPECT_FALSE(problems.isVisible());
}

// The options dialog through the controller.
class OptionsDialog : public AppDialogs {
protected:
  // Finds a child by type and object name. It returns a reference, so a wrong name or type throws,
  // with the name in the message, instead of yielding a null pointer.
  template <class Control>
  static Control& control(fkqt::PreferencesDialogBase& dialog, const char* name) {
    auto* found = dialog.findChild<Control*>(QLatin1String(name));
    if (!found)
      throw std::logic_error(std::string("no control ") + name);
    return *found;
  }
  static void press(fkqt::PreferencesDialogBase& dialog, QDialogButtonBox::StandardButton which) {
    dialog.buttonBox().button(which)->click();
  }
  // A new QSettings reads the store itself, which tells a saved value from one that only the
  // running application holds.
  static QVariant stored(const char* key) { return QSettings().value(QLatin1String(key)); }
};

TEST_F(OptionsDialog, TheDialogIsTheCurrentModes) {
  auto app = start();
  const std::pair<core::AppMode, const char*> cases[] = {
      {core::AppMode::Standard, "fkqt::se::PreferencesDialog"},
      {core::AppMode::Music, "fkqt::me::PreferencesDialog"},
      {core::AppMode::Picture, "fkqt::pe::PreferencesDialog"}};
  for (const auto& [mode, class_name] : cases) {
    app->model().set_app_mode(mode);
    QString shown;
    answer_modal<fkqt::PreferencesDialogBase>([&](fkqt::PreferencesDialogBase& dialog) {
      // The meta-object gives the class name with its namespaces, which is what separates three
      // dialogs that are all called PreferencesDialog. `shown` is captured by reference and
      // compared as soon as trigger() returns.
      shown = QString::fromLatin1(dialog.metaObject()->className());
      press(dialog, QDialogButtonBox::Cancel);
    });
    app->actionPreferences->trigger();
    EXPECT_EQ(shown, class_name);
  }
}

TEST_F(OptionsDialog, AThresholdChangedInTheDialogReachesTheNextScan) {
  // Copies below the default threshold of 10 KB.
  folders.create_file("a/small.txt", std::string(5000, 's'));
  // 5000 bytes lies between the two thresholds of this test, 10240 and 4096, so the pair is left
  // out under the first and found under the second.
  folders.create_file("b/small.txt", std::string(5000, 's'));
  BoxAnswerer answerer;
  auto app = start();
  EXPECT_EQ(app->model().options().at("size_threshold"), tscommon::Value(std::int64_t{10240}));
  answer_modal<fkqt::PreferencesDialogBase>([](fkqt::PreferencesDialogBase& dialog) {
    // The field is in units of 1024 bytes: 4 is kept as 4 in the preferences and reaches the scan
    // options as 4 * 1024 = 4096.
    control<QLineEdit>(dialog, "small_file_threshold").setText("4");
    press(dialog, QDialogButtonBox::Ok);
  });
  app->actionPreferences->trigger();
  EXPECT_EQ(app->prefs().small_file_threshold, 4);
  EXPECT_EQ(stored("SmallFileThreshold").toInt(), 4) << "written to the store at once";
  EXPECT_EQ(app->model().options().at("size_threshold"), tscommon::Value(std::int64_t{4096}));
  EXPECT_EQ(scan(*app), 1);
}

TEST_F(OptionsDialog, CancelChangesNothingWhateverWasChangedOrReset) {
  // Written before start() so that the application loads these values; the checks below then
  // compare with them and not with the defaults.
  settings.write("FilterHardness=60\nMixFileKind=true\nTableFontSize=17\n");
  auto app = start();
  // A copy, not a reference: it has to keep the old values for the comparison after the dialog
  // closes.
  const core::Options before = app->model().options();
  answer_modal<fkqt::PreferencesDialogBase>([](fkqt::PreferencesDialogBase& dialog) {
    control<QSlider>(dialog, "filter_hardness").setValue(30);
    control<QCheckBox>(dialog, "use_regexp").click();
    // Restore Defaults is pressed once with the dialog's initial tab open and once on tab 1, so
    // that a reset on either has to be undone by Cancel along with the two edits above.
    press(dialog, QDialogButtonBox::RestoreDefaults);
    dialog.tabs().setCurrentIndex(1);
    press(dialog, QDialogButtonBox::RestoreDefaults);
    press(dialog, QDialogButtonBox::Cancel);
  });
  app->actionPreferences->trigger();
  EXPECT_EQ(app->prefs().filter_hardness, 60);
  EXPECT_TRUE(app->prefs().mix_file_kind);
  EXPECT_EQ(app->prefs().tableFontSize, 17);
  EXPECT_FALSE(app->prefs().use_regexp);
  EXPECT_EQ(app->model().options(), before);
  EXPECT_EQ(stored("FilterHardness").toInt(), 60);
}

TEST_F(OptionsDialog, ACustomCommandWithAnOpenQuoteIsRefusedAndKeptForCorrection) {
  BoxAnswerer answerer;
  auto app = start();
  // The quote before %d is never closed, which is what makes the command unacceptable.
  const QString typed = QStringLiteral("viewer \"%d %r");
  bool still_open = false;
  QString kept;
  answer_modal<fkqt::PreferencesDialogBase>([&](fkqt::PreferencesDialogBase& dialog) {
    control<QLineEdit>(dialog, "custom_command").setText(typed);
    press(dialog, QDialogButtonBox::Ok);
    // Read right after OK, while the handler still runs: a dialog that had accepted the command
    // would be hidden by now. Cancel is then needed to end the dialog, or trigger() would not
    // return.
    still_open = dialog.isVisible();
    kept = control<QLineEdit>(dialog, "custom_command").text();
    press(dialog, QDialogButtonBox::Cancel);
  });
  app->actionPreferences->trigger();
  EXPECT_TRUE(still_open);
  EXPECT_EQ(kept, typed);
  ASSERT_EQ(answerer.texts.size(), 1u);
  EXPECT_NE(answerer.texts[0].find("double quote"), std::string::npos) << answerer.texts[0];
  EXPECT_TRUE(app->prefs().custom_command.isEmpty());
}

TEST_F(AppDialogs, TheListPagesComeAndGoAsTabsInEitherWindow) {
  // Both window variants must behave alike. The setting is written before start() because the
  // application picks its window when it is created.
  for (const char* variant : {"TabsDefaultPosition=true\n", "TabsDefaultPosition=false\n"}) {
    SCOPED_TRACE(variant);
    settings.write(variant);
    auto app = start();
    fkqt::MainWindow& window = app->main_window();
    // Each row ties a menu action to the page it opens and to that page's Close button, so both
    // list pages go through the same steps.
    const struct {
      QAction* action;
      QDialog* page;
      QPushButton* close;
    } cases[] = {
        {app->actionIgnoreList, &app->ignoreListDialog(), &app->ignoreListDialog().closeButton()},
        {app->actionExcludeList, &app->excludeListDialog(),
         &app->excludeListDialog().closeButton()},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.action->text().toStdString());
      EXPECT_TRUE(c.action->isEnabled());
      c.action->trigger();
      ASSERT_GE(window.indexOfWidget(c.page), 0);
      EXPECT_EQ(window.getWidgetAtIndex(window.getCurrentIndex()), c.page);
      EXPECT_TRUE(c.page->isVisible());
      EXPECT_FALSE(c.action->isEnabled()) << "disabled while its page is current";
      EXPECT_TRUE(app->actionDirectoriesWindow->isEnabled());
      c.close->click();
      // An index of -1 means that the page is no longer in the window. The page object lives on,
      // which lets the next trigger show the same pointer again.
      EXPECT_EQ(window.indexOfWidget(c.page), -1);
      EXPECT_TRUE(c.action->isEnabled());
      c.action->trigger();
      EXPECT_GE(window.indexOfWidget(c.page), 0);
      EXPECT_TRUE(c.page->isVisible()) << "shown again, not left hidden by its Close";
      // Escape closes the page as Close does, rather than leave its tab blank.
      QTest::keyClick(c.page, Qt::Key_Escape);
      EXPECT_EQ(window.indexOfWidget(c.page), -1);
    }
  }
}

TEST_F(AppDialogs, AnInvalidOrRepeatedExpressionIsReportedAndStaysInTheField) {
  BoxAnswerer answerer;
  auto app = start();
  fkqt::ExcludeListDialog& page = app->excludeListDialog();
  core::ExcludeList& list = app->model().exclude_list();
  page.inputLine().setText("draft.*");
  page.addButton().click();
  EXPECT_TRUE(page.inputLine().text().isEmpty()) << "a good expression is taken";
  // Taken after the good expression went in, so neither refusal below may change it, whatever the
  // list held at the start.
  const std::size_t count = list.size();

  const std::pair<QString, std::string> cases[] = {
      {"draft.*", "Expression already in the list."},
      {"([unclosed", "Expression is invalid: "},
  };
  for (const auto& [typed, message] : cases) {
    // Emptied on each pass so that exactly one message must belong to the expression being tried.
    answerer.texts.clear();
    page.inputLine().setText(typed);
    page.addButton().click();
    ASSERT_EQ(answerer.texts.size(), 1u) << typed.toStdString();
    // Only the start is compared, as the message for an invalid expression may go on after the
    // colon.
    EXPECT_EQ(answerer.texts[0].substr(0, message.size()), message);
    EXPECT_EQ(page.inputLine().text(), typed);
    EXPECT_EQ(list.size(), count);
  }
}

TEST_F(AppDialogs, TestingAPathHighlightsTheMatchingExpressionsUntilAFieldIsEdited) {
  auto app = start();
  fkqt::ExcludeListDialog& page = app->excludeListDialog();
  for (const char* expression : {".*\\.png", ".*\\.jpg"}) {
    page.inputLine().setText(expression);
    page.addButton().click();
  }
  // The input field holds an expression that matches the tested path too, so both the field and
  // the matching row must be coloured.
  page.inputLine().setText(".*\\.png");
  page.testLine().setText("/tmp/a.png");
  page.testButton().click();
  EXPECT_TRUE(page.inputColored());
  QAbstractItemModel& rows = *page.tableView().model();
  QStringList highlighted;
  for (int row = 0; row < rows.rowCount(); ++row) {
    // Column 1 holds the expression. A row counts as highlighted when its model supplies a
    // background, so the test does not depend on a particular colour.
    if (rows.index(row, 1).data(Qt::BackgroundRole).isValid())
      highlighted << rows.index(row, 1).data().toString();
  }
  EXPECT_EQ(highlighted, QStringList{".*\\.png"});

  // A real key press in the field, unlike the setText calls above, so the colour has to go as soon
  // as the user types.
  QTest::keyClick(&page.inputLine(), Qt::Key_X);
  EXPECT_FALSE(page.inputColored());
  page.testLine().setText("/tmp/b.png");
  for (int row = 0; row < rows.rowCount(); ++row)
    EXPECT_FALSE(rows.index(row, 1).data(Qt::BackgroundRole).isValid()) << row;
}

} // namespace
