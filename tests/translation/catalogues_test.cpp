// The translation templates hold every text the program translates, the French translation covers
// them all, and the programs show it when French is chosen.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include "core/app/app_mode.h"
#include "core/app/fennikin.h"
#include "core/files/fs_error.h"
#include "core/gui/result_table_layout.h"
#include "core/results/prioritize.h"
#include "qt/app.h"
#include "qt/app_fixture.h"
#include "qt/me/preferences_dialog.h"
#include "qt/pe/preferences_dialog.h"
#include "qt/platform.h"
#include "qt/se/preferences_dialog.h"
#include "qtlib/about_box.h"
#include "support/fake_results_owner.h"
#include "translation/catalogue_files.h"
#include "tscommon/translation.h"

namespace {

using testing_support::read_po;
using tscommon::Path;

const char* const DOMAINS[] = {"core", "columns", "ui", "qtlib"};

Path template_file(const std::string& domain) {
  return Path(FENNIKIN_TEMPLATE_DIR) / Path(domain + ".pot");
}

class Catalogues : public testing::Test {
protected:
  void TearDown() override { tscommon::clear_tr(); }
};

using Asked = std::set<std::pair<std::string, std::string>>;

// Fails for each (domain, text) asked that the domain's template lacks.
void expect_in_templates(const Asked& asked) {
  std::map<std::string, std::map<std::string, testing_support::PoEntry>> templates;
  for (const char* domain : DOMAINS)
    templates[domain] = read_po(template_file(domain));
  for (const auto& [domain, text] : asked) {
    ASSERT_TRUE(templates.count(domain)) << "unknown domain " << domain;
    EXPECT_TRUE(templates[domain].count(text)) << "not in " << domain << ".pot: " << text;
  }
}

// A translator that answers every text unchanged and remembers which text each domain was asked.
class RecordingTranslator {
public:
  RecordingTranslator() {
    tscommon::set_tr(
        [this](std::string_view text, std::optional<std::string_view> context) {
          return record(context.value_or("core"), text);
        },
        [this](std::string_view domain) -> tscommon::DomainFunction {
          return [this, domain = std::string(domain)](std::string_view text) {
            return record(domain, text);
          };
        });
  }
  ~RecordingTranslator() { tscommon::clear_tr(); }
  RecordingTranslator(const RecordingTranslator&) = delete;
  RecordingTranslator& operator=(const RecordingTranslator&) = delete;

  Asked asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

private:
  std::string record(std::string_view domain, std::string_view text) {
    std::lock_guard lock(mutex_);
    asked_.emplace(std::string(domain), std::string(text));
    return std::string(text);
  }

  mutable std::mutex mutex_;
  Asked asked_;
};

TEST_F(Catalogues, TemplatesHoldTheTextsThatTheCodeKeepsAsideAndTranslatesLater) {
  // Texts that reach tr through constants, tables and helpers rather than as literal arguments:
  // the ones a template extraction misses unless they are marked.
  RecordingTranslator recorder;
  testing_support::FakeApp app;
  for (const auto& factories : {core::all_categories(), core::music_categories()}) {
    for (const core::CategoryFactory& factory : factories) {
      const std::unique_ptr<core::CriterionCategory> category = factory(app.results);
      category->display_name();
      for (int choice = 0; choice < 4; ++choice)
        category->format_criterion_value(tscommon::SortValue(choice));
    }
  }
  for (const core::AppMode mode :
       {core::AppMode::Standard, core::AppMode::Music, core::AppMode::Picture})
    core::gui::result_table_layout(mode);
  (void)core::FSError("name").what();
  (void)core::AlreadyExistsError("name").what();
  (void)core::InvalidPath("name").what();
  (void)core::InvalidDestinationError("name").what();
  (void)core::OperationError("name").what();
  for (const std::string_view message :
       {core::Fennikin::MSG_NO_SELECTED_DUPES, core::Fennikin::MSG_NO_MARKED_DUPES,
        core::Fennikin::MSG_MANY_FILES_TO_OPEN})
    tscommon::tr(message);

  const Asked asked = recorder.asked();
  ASSERT_GT(asked.size(), 30u);
  expect_in_templates(asked);
}

class WindowTexts : public testing_support::AppFixture {
protected:
  void TearDown() override { tscommon::clear_tr(); }
};

TEST_F(WindowTexts, TemplatesHoldEveryTextThatTheWindowsTranslateThroughAScan) {
  // The windows pass many texts through tables and helpers; whatever reaches tr while the
  // controller builds its windows, scans and shows the results must be in a template.
  const std::string bytes(20000, 'x');
  folders.create_file("a.bin", bytes);
  folders.create_file("a copy.bin", bytes);
  RecordingTranslator recorder;
  {
    testing_support::BoxAnswerer answerer(QMessageBox::Yes);
    auto app = start();
    drop(*app, {qtlib::path_to_qstring(folders.path())});
    choose_scan_type(*app, core::ScanType::Contents);
    QTest::mouseClick(app->directories_dialog().scanButton, Qt::LeftButton);
    ASSERT_EQ(wait_for_groups(*app), 1);
    fkqt::se::PreferencesDialog standard(app->prefs());
    fkqt::me::PreferencesDialog music(app->prefs());
    fkqt::pe::PreferencesDialog picture(app->prefs());
  }
  const Asked asked = recorder.asked();
  ASSERT_GT(asked.size(), 100u);
  expect_in_templates(asked);
}

TEST_F(Catalogues, FrenchTranslatesEveryTextOfEveryTemplate) {
  for (const char* domain : DOMAINS) {
    const auto english = read_po(template_file(domain));
    const auto french =
        read_po(Path(FENNIKIN_PO_DIR) / Path("fr") / Path(std::string(domain) + ".po"));
    EXPECT_FALSE(english.empty()) << domain;
    for (const auto& [text, _] : english) {
      const auto found = french.find(text);
      if (found == french.end()) {
        ADD_FAILURE() << "fr/" << domain << ".po lacks: " << text;
        continue;
      }
      EXPECT_FALSE(found->second.translation.empty())
          << "untranslated in fr/" << domain << ": " << text;
      EXPECT_FALSE(found->second.fuzzy) << "fuzzy in fr/" << domain << ": " << text;
    }
    // A text the code no longer has is dead weight that hides a missing one.
    for (const auto& [text, _] : french)
      EXPECT_TRUE(english.count(text))
          << "fr/" << domain << ".po has a text the code lacks: " << text;
  }
}

TEST_F(Catalogues, ChoosingFrenchShowsFrenchTextsInEveryDomain) {
  // The catalogues as the build tree holds them, found the way the program finds them.
  const QString locale = fkqt::LOCALE_PATH();
  ASSERT_TRUE(QDir(locale).exists(QStringLiteral("fr/LC_MESSAGES/ui.mo"))) << locale.toStdString();
  const std::string code = tscommon::install_gettext_trans_under_qt(
      Path(locale.toStdString()), "fr", "en_US", [](std::string_view) {});
  EXPECT_EQ(code, "fr");

  EXPECT_EQ(tscommon::tr("copy"), "copier");
  EXPECT_EQ(tscommon::tr("Select a directory to {} marked files to"),
            "Choisissez un dossier où {} les fichiers marqués");
  EXPECT_EQ(tscommon::trget("columns")("Filename"), "Nom de fichier");
  EXPECT_EQ(tscommon::tr("Filename", "columns"), "Nom de fichier");
  EXPECT_EQ(tscommon::tr("Scan", "ui"), "Analyser");
  // A text of no catalogue stays as it is.
  EXPECT_EQ(tscommon::tr("No such text anywhere"), "No such text anywhere");

  // A real window of the support widgets, drawn after the installation as at start-up.
  qtlib::AboutBox box(nullptr, QStringLiteral("logo_se"));
  EXPECT_EQ(box.windowTitle(), QStringLiteral("À propos de Fennikin"));
  bool version_shown = false;
  for (const QLabel* label : box.findChildren<QLabel*>())
    version_shown = version_shown || label->text().startsWith(QStringLiteral("Version "));
  EXPECT_TRUE(version_shown);
}

TEST(DataFolders, TheProgramFindsItsDataInShareBesideItsBinFolder) {
  // This test program lies in a bin folder as the application does: in the build tree, which
  // mirrors an installation, and, run by the installation test, in an installed prefix.
  const QDir expected(QCoreApplication::applicationDirPath() +
                      QStringLiteral("/../share/fennikin"));
  EXPECT_EQ(QDir(fkqt::BASE_PATH()).canonicalPath(), expected.canonicalPath());
  EXPECT_TRUE(QDir(fkqt::HELP_PATH()).exists(QStringLiteral("index.html")));
  EXPECT_TRUE(QDir(fkqt::LOCALE_PATH()).exists(QStringLiteral("fr/LC_MESSAGES/core.mo")));
}

TEST_F(Catalogues, EnglishAndUnknownLanguagesLeaveTextsUnchanged) {
  const Path locale(fkqt::LOCALE_PATH().toStdString());
  for (const char* code : {"en", "pt", ""}) {
    tscommon::install_gettext_trans(locale, code);
    EXPECT_EQ(tscommon::tr("Scan", "ui"), "Scan") << code;
    EXPECT_EQ(tscommon::trget("columns")("Filename"), "Filename") << code;
  }
}

} // namespace
