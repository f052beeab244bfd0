/*
 * Checks how preferences travel between the settings store and their fields. A test either saves
 * one object and loads another, as at the next start, or writes raw text into the store and loads
 * that. Values that are absent, damaged or out of range must end as defaults, one key at a time.
 * The scan type is kept apart for each mode and goes through its own getter and setter.
 */
#include "qt/preferences.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>

#include "support/temp_settings.h"
#include "tscommon/translation.h"

namespace {

using core::ScanType;
using fkqt::AppMode;
using fkqt::Preferences;

// Each test gets its own fixture object and with it its own temporary store, so nothing saved by
// one test reaches the next.
class AppPreferences : public testing::Test {
protected:
  testing_support::TempSettings settings;
};

// Builds a new object on every call, so no value can survive from an earlier one. Anything the
// store should contain has to be written before the call.
std::unique_ptr<Preferences> loaded() {
  auto prefs = std::make_unique<Preferences>();
  prefs->load();
  return prefs;
}

TEST_F(AppPreferences, AFreshStoreGivesTheDefaults) {
  const auto prefs = loaded();
  EXPECT_EQ(prefs->filter_hardness, 95);
  EXPECT_EQ(prefs->small_file_threshold, 10);
  EXPECT_EQ(prefs->destination_type, 1);
  EXPECT_TRUE(prefs->mix_file_kind);
  EXPECT_TRUE(prefs->ignore_small_files);
  EXPECT_TRUE(prefs->tabs_default_pos);
  EXPECT_FALSE(prefs->scan_tag_track);
  EXPECT_TRUE(prefs->scan_tag_artist);
  // The default follows the application's font, so it is computed here in the same terms instead
  // of being a fixed number.
  EXPECT_EQ(prefs->tableFontSize, QFontInfo(QGuiApplication::font()).pointSize());
  EXPECT_EQ(prefs->result_table_ref_foreground_color, QColor(140, 190, 255));
  EXPECT_EQ(prefs->result_table_ref_background_color, QColor(60, 60, 60));
  EXPECT_EQ(prefs->details_table_delta_foreground_color, QColor(250, 20, 20));
  EXPECT_EQ(prefs->result_table_delta_foreground_color, QColor(230, 110, 0));
  // The rectangle is optional: no stored value means no rectangle, not one of size zero.
  EXPECT_FALSE(prefs->mainWindowRect);
  EXPECT_TRUE(prefs->recentResults.isEmpty());
  EXPECT_EQ(prefs->picture_cache_type, QStringLiteral("sqlite"));
  // Holds only while no translation is installed, because an installed language would appear here.
  EXPECT_EQ(prefs->language, QString());
  EXPECT_EQ(prefs->get_scan_type(AppMode::Standard), ScanType::Contents);
  EXPECT_EQ(prefs->get_scan_type(AppMode::Music), ScanType::Tag);
  EXPECT_EQ(prefs->get_scan_type(AppMode::Picture), ScanType::FuzzyBlock);
}

TEST_F(AppPreferences, SavedFieldsComeBackAtTheNextStart) {
  {
    // The block destroys the writing object before the store is read, so the values below can come
    // only from the store.
    Preferences prefs;
    prefs.filter_hardness = 80;
    prefs.mix_file_kind = false;
    prefs.debug_mode = true;
    prefs.destination_type = 2;
    // Texts that look like a number or a Boolean stay texts.
    prefs.custom_command = QStringLiteral("0123");
    prefs.language = QStringLiteral("pt_BR");
    prefs.tableFontSize = 14;
    prefs.result_table_ref_background_color = QColor(10, 20, 30);
    prefs.mainWindowRect = QRect(5, 6, 700, 500);
    // A comma followed by a space also separates list items in the store, so this single path must
    // not come back as two.
    prefs.recentResults = QStringList{QStringLiteral("/home/u/a, b.fennikin")};
    // An entry that reads "true" must stay text inside a list as well, and the ampersand must
    // survive.
    prefs.recentFolders = QStringList{"/music", "true", "/photos & more"};
    // Zero is a valid threshold and must not be taken for a missing value, which would give 10.
    prefs.small_file_threshold = 0;
    prefs.scan_tag_year = true;
    prefs.picture_cache_type = QStringLiteral("shelve");
    prefs.save();
  }
  const auto prefs = loaded();
  EXPECT_EQ(prefs->filter_hardness, 80);
  EXPECT_FALSE(prefs->mix_file_kind);
  EXPECT_TRUE(prefs->debug_mode);
  EXPECT_EQ(prefs->destination_type, 2);
  EXPECT_EQ(prefs->custom_command, QStringLiteral("0123"));
  EXPECT_EQ(prefs->language, QStringLiteral("pt_BR"));
  EXPECT_EQ(prefs->tableFontSize, 14);
  EXPECT_EQ(prefs->result_table_ref_background_color, QColor(10, 20, 30));
  EXPECT_EQ(prefs->mainWindowRect, QRect(5, 6, 700, 500));
  // Never set above, so saving must not have made up a rectangle for it.
  EXPECT_FALSE(prefs->resultWindowRect);
  EXPECT_EQ(prefs->recentResults, QStringList{"/home/u/a, b.fennikin"});
  EXPECT_EQ(prefs->recentFolders, (QStringList{"/music", "true", "/photos & more"}));
  EXPECT_EQ(prefs->small_file_threshold, 0);
  EXPECT_TRUE(prefs->scan_tag_year);
  EXPECT_EQ(prefs->picture_cache_type, QStringLiteral("shelve"));
  // The coordinator reads the command straight from the store, with the store's conversions.
  EXPECT_EQ(prefs->get_value(QStringLiteral("CustomCommand")), QVariant(123LL));
}

TEST_F(AppPreferences, ResetGivesTheDefaultsBackAfterALoad) {
  settings.write("FilterHardness=50\nMixFileKind=false\n");
  auto prefs = loaded();
  // If the stored 50 had not been loaded, the reset below would pass without doing anything.
  ASSERT_EQ(prefs->filter_hardness, 50);
  prefs->reset();
  EXPECT_EQ(prefs->filter_hardness, 95);
  EXPECT_TRUE(prefs->mix_file_kind);
}

TEST_F(AppPreferences, AnEmptyLanguageBecomesTheOneInstalledAtStartUp) {
  // The folder holds no catalogues; the language name "de" counts as installed all the same.
  const testing_support::TempDir no_catalogues;
  tscommon::install_gettext_trans(no_catalogues.path(), "de");
  settings.write("Language=\nFilterHardness=70\n");
  // The constructor alone already takes over the installed language, without a load().
  EXPECT_EQ(Preferences().language, QStringLiteral("de"));
  // An empty entry in the store counts as no choice and does not blank the installed language.
  EXPECT_EQ(loaded()->language, QStringLiteral("de"));
  settings.write("Language=fr\n");
  // A language named in the store wins over the installed one.
  EXPECT_EQ(loaded()->language, QStringLiteral("fr"));
  // The installed translation belongs to the whole process, not to the fixture. Left in place, it
  // would change the language default that other tests expect to be empty.
  tscommon::clear_tr();
}

TEST_F(AppPreferences, ScanTypesAreStoredPerMode) {
  Preferences prefs;
  // The value can be read back through get_value() below without a save(), so setting a scan type
  // does not wait for one.
  prefs.set_scan_type(AppMode::Music, ScanType::Fields);
  EXPECT_EQ(prefs.get_scan_type(AppMode::Music), ScanType::Fields);
  EXPECT_EQ(prefs.get_scan_type(AppMode::Standard), ScanType::Contents);
  EXPECT_EQ(prefs.get_scan_type(AppMode::Picture), ScanType::FuzzyBlock);
  // For Music, Fields is stored as the number 1 under the mode's own key.
  EXPECT_EQ(prefs.get_value(QStringLiteral("ScanTypeMusic")), QVariant(1LL));
}

// Each damaged key falls back to its own default; the valid key beside it still loads.
TEST_F(AppPreferences, DamagedValuesFallBackToTheirDefaultsOneKeyAtATime) {
  // Pairs one damaged line of the store with a check that the field concerned has its default. The
  // check is a function because the fields differ in type and some are read through a getter.
  struct Case {
    const char* stored;
    std::function<bool(const Preferences&)> holds_default;
  };
  const int default_font = QFontInfo(QGuiApplication::font()).pointSize();
  // The lines cover wrong types, wrong item counts and numbers out of range. FilterHardness falls
  // back to 95 for both 0 and 101, and 99999999999 does not fit a 32-bit int, whose largest value
  // is 2147483647. A plain 0 is not accepted as a Boolean, so MixFileKind stays true.
  // ScanTypeStandard=3 is a well-formed number but still gives Contents.
  const Case cases[] = {
      {"FilterHardness=abc", [](auto& p) { return p.filter_hardness == 95; }},
      {"FilterHardness=0", [](auto& p) { return p.filter_hardness == 95; }},
      {"FilterHardness=101", [](auto& p) { return p.filter_hardness == 95; }},
      {"FilterHardness=true", [](auto& p) { return p.filter_hardness == 95; }},
      {"FilterHardness=1, 2", [](auto& p) { return p.filter_hardness == 95; }},
      {"DestinationType=3", [](auto& p) { return p.destination_type == 1; }},
      {"SmallFileThreshold=-5", [](auto& p) { return p.small_file_threshold == 10; }},
      {"SmallFileThreshold=99999999999", [](auto& p) { return p.small_file_threshold == 10; }},
      {"TableFontSize=-1", [=](auto& p) { return p.tableFontSize == default_font; }},
      {"MixFileKind=maybe", [](auto& p) { return p.mix_file_kind; }},
      {"MixFileKind=0", [](auto& p) { return p.mix_file_kind; }},
      {"ResultTableRefForegroundColor=blue",
       [](auto& p) { return p.result_table_ref_foreground_color == QColor(140, 190, 255); }},
      {"MainWindowRect=1, 2, 3", [](auto& p) { return !p.mainWindowRect; }},
      {"MainWindowRect=1, 2, -3, 4", [](auto& p) { return !p.mainWindowRect; }},
      {"MainWindowRect=a, b, c, d", [](auto& p) { return !p.mainWindowRect; }},
      {"RecentResults=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)",
       [](auto& p) { return p.recentResults.isEmpty(); }},
      {"PictureCacheType=mysql", [](auto& p) { return p.picture_cache_type == "sqlite"; }},
      {"PictureCacheType=1", [](auto& p) { return p.picture_cache_type == "sqlite"; }},
      {"Language=../../../tmp/x", [](auto& p) { return p.language.isEmpty(); }},
      {"CustomCommand=1, 2", [](auto& p) { return p.custom_command.isEmpty(); }},
      {"ScanTypeStandard=3",
       [](auto& p) { return p.get_scan_type(AppMode::Standard) == ScanType::Contents; }},
      {"ScanTypeStandard=-1",
       [](auto& p) { return p.get_scan_type(AppMode::Standard) == ScanType::Contents; }},
      {"ScanTypeMusic=abc",
       [](auto& p) { return p.get_scan_type(AppMode::Music) == ScanType::Tag; }},
      {"ScanTypePicture=5",
       [](auto& p) { return p.get_scan_type(AppMode::Picture) == ScanType::FuzzyBlock; }},
      {"ScanTypePicture=99",
       [](auto& p) { return p.get_scan_type(AppMode::Picture) == ScanType::FuzzyBlock; }},
  };
  for (const Case& c : cases) {
    // Puts the damaged line into the failure message, since all cases share the same two checks.
    SCOPED_TRACE(c.stored);
    // The sound key comes after the damaged one, so reading must go on past the damage.
    settings.write(std::string(c.stored) + "\nWordWeighting=false\n");
    const auto prefs = loaded();
    EXPECT_TRUE(c.holds_default(*prefs));
    EXPECT_FALSE(prefs->word_weighting);
  }
}

TEST_F(AppPreferences, AStoreThatIsNotSettingsAtAllGivesTheDefaultsAndIsReplacedOnSave) {
  // Mixes control characters, bytes that are not valid UTF-8, an empty key and a FilterHardness
  // without a value. The last must count as absent and give 95.
  settings.write("\x01\x02 garbage [[[ = = \xff\xfe\n=\nFilterHardness\n");
  {
    const auto prefs = loaded();
    EXPECT_EQ(prefs->filter_hardness, 95);
    EXPECT_EQ(prefs->get_scan_type(AppMode::Standard), ScanType::Contents);
    prefs->filter_hardness = 60;
    // Saving over the damaged store must leave one that can be read, which the fresh load after
    // the block confirms with 60.
    prefs->save();
  }
  EXPECT_EQ(loaded()->filter_hardness, 60);
}

} // namespace
