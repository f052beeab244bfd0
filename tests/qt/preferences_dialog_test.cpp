/*
 * Drives the preferences dialogs of the three modes through their real controls. A dialog is built
 * over a Preferences object, load() fills the controls from it, the test changes controls found by
 * object name, and save() writes them back. The fixture first moves the preferences away from
 * their defaults, so that a reset, a skipped control or an early write can be told apart. Enabled
 * states and the restart message are checked in the same way.
 */
#include "qt/preferences_dialog.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include "qt/color_button.h"
#include "qt/me/preferences_dialog.h"
#include "qt/pe/preferences_dialog.h"
#include "qt/preferences.h"
#include "qt/se/preferences_dialog.h"
#include "support/temp_settings.h"
#include "tests/qt/app_fixture.h"

namespace {

// Lets one test body run over every mode's dialog, with the mode's own check box reached by name
// and its preference through a member pointer.
struct ModeCase {
  const char* mode;
  // The dialog works on the Preferences passed in, also in later load() and save() calls, so that
  // object must outlive it.
  std::function<std::unique_ptr<fkqt::PreferencesDialogBase>(fkqt::Preferences&)> make;
  // A check box of the mode's own on the "General" page, and its preference.
  const char* own_box;
  bool fkqt::Preferences::*own_pref;
};

// The test of the word controls picks entries by position, 0 for Standard and 1 for Music, so the
// order matters.
const ModeCase MODES[] = {
    {"Standard",
     [](fkqt::Preferences& p) { return std::make_unique<fkqt::se::PreferencesDialog>(p); },
     "ignore_small_files", &fkqt::Preferences::ignore_small_files},
    {"Music", [](fkqt::Preferences& p) { return std::make_unique<fkqt::me::PreferencesDialog>(p); },
     "scan_tag_artist", &fkqt::Preferences::scan_tag_artist},
    {"Picture",
     [](fkqt::Preferences& p) { return std::make_unique<fkqt::pe::PreferencesDialog>(p); },
     "match_scaled", &fkqt::Preferences::match_scaled},
};

class PreferencesDialogTest : public testing::Test {
protected:
  PreferencesDialogTest() {
    // Loading comes first, since it would overwrite the values set below.
    prefs.load();
    // Away from every default.
    prefs.filter_hardness = 50;
    // Negating the default keeps this value different from it, whatever the default is.
    prefs.mix_file_kind = !defaults.mix_file_kind;
    prefs.tableFontSize = defaults.tableFontSize + 7;
    prefs.result_table_ref_foreground_color = QColor(1, 2, 3);
    prefs.details_dialog_titlebar_enabled = !defaults.details_dialog_titlebar_enabled;
    prefs.language = QStringLiteral("fr");
  }

  // Finds a child by both control type and object name. A missing one throws, which fails the test
  // with the name in the message instead of dereferencing null; ASSERT is no choice in a function
  // that returns a reference.
  template <class Control>
  static Control& control(fkqt::PreferencesDialogBase& dialog, const char* name) {
    auto* found = dialog.findChild<Control*>(QLatin1String(name));
    if (!found)
      throw std::logic_error(std::string("no control ") + name);
    return *found;
  }
  static void restoreDefaultsOn(fkqt::PreferencesDialogBase& dialog, int page) {
    // The button acts on the page shown, so the page is chosen before the click. Page 0 is General
    // and page 1 is Display.
    dialog.tabs().setCurrentIndex(page);
    dialog.buttonBox().button(QDialogButtonBox::RestoreDefaults)->click();
  }

  // Declared first, so the temporary store is in place before either Preferences object is built
  // and goes away after both.
  testing_support::TempSettings settings;
  // Never loaded, so it holds what construction gives and serves as the expected value after a
  // reset.
  const fkqt::Preferences defaults;
  fkqt::Preferences prefs;
};

TEST_F(PreferencesDialogTest, RestoreDefaultsResetsOnlyThePageShownAndStoresNothing) {
  for (const ModeCase& mode : MODES) {
    SCOPED_TRACE(mode.mode);
    // Set anew for each mode, because the fixture's constructor does not touch this preference.
    prefs.*mode.own_pref = !(defaults.*mode.own_pref);
    const std::unique_ptr<fkqt::PreferencesDialogBase> dialog = mode.make(prefs);
    dialog->load();
    auto& hardness = control<QSlider>(*dialog, "filter_hardness");
    auto& mix = control<QCheckBox>(*dialog, "mix_file_kind");
    auto& own = control<QCheckBox>(*dialog, mode.own_box);
    auto& font = control<QSpinBox>(*dialog, "tableFontSize");
    auto& colour = control<fkqt::ColorPickerButton>(*dialog, "result_table_ref_foreground_color");
    auto& titlebar = control<QCheckBox>(*dialog, "details_dialog_titlebar_enabled");
    auto& language = control<QComboBox>(*dialog, "language");
    // Shows that load() filled the controls; without that, the checks after the reset would prove
    // little.
    ASSERT_EQ(hardness.value(), 50);
    ASSERT_EQ(font.value(), prefs.tableFontSize);

    restoreDefaultsOn(*dialog, 1);
    EXPECT_EQ(font.value(), defaults.tableFontSize);
    EXPECT_EQ(colour.color(), defaults.result_table_ref_foreground_color);
    EXPECT_EQ(titlebar.isChecked(), defaults.details_dialog_titlebar_enabled);
    EXPECT_EQ(language.currentData().toString(), "fr") << "the language is never a default";
    EXPECT_EQ(hardness.value(), 50) << "the General page is left alone";
    EXPECT_EQ(mix.isChecked(), prefs.mix_file_kind);
    EXPECT_EQ(own.isChecked(), prefs.*mode.own_pref);

    // Three above the default differs both from the default and from the stored value, which is
    // seven above, so a reset or a reload of the Display page would show.
    font.setValue(defaults.tableFontSize + 3);
    restoreDefaultsOn(*dialog, 0);
    EXPECT_EQ(hardness.value(), defaults.filter_hardness);
    EXPECT_EQ(mix.isChecked(), defaults.mix_file_kind);
    EXPECT_EQ(own.isChecked(), defaults.*mode.own_pref);
    EXPECT_EQ(font.value(), defaults.tableFontSize + 3) << "the Display page is left alone";

    // Both pages have been reset by now, yet the preferences still hold the fixture's values.
    EXPECT_EQ(prefs.filter_hardness, 50) << "nothing is stored before OK";
    EXPECT_EQ(prefs.result_table_ref_foreground_color, QColor(1, 2, 3));
  }
}

TEST_F(PreferencesDialogTest, SaveWritesTheControlsAndKeepsWhatTheModeDoesNotShow) {
  // The Standard dialog has no control for this one, so save() must leave it as it is.
  prefs.match_scaled = true;
  fkqt::se::PreferencesDialog dialog(prefs);
  dialog.load();
  control<QSlider>(dialog, "filter_hardness").setValue(70);
  control<QCheckBox>(dialog, "ignore_small_files").setChecked(false);
  // Text that is no number is stored as 0; the threshold does not keep its earlier value.
  control<QLineEdit>(dialog, "small_file_threshold").setText("twelve");
  control<QSpinBox>(dialog, "tableFontSize").setValue(21);
  // The same language again: no restart message, which would wait for an answer here.
  dialog.save();
  EXPECT_EQ(prefs.filter_hardness, 70);
  EXPECT_FALSE(prefs.ignore_small_files);
  EXPECT_EQ(prefs.small_file_threshold, 0) << "not a whole number";
  EXPECT_EQ(prefs.tableFontSize, 21);
  EXPECT_TRUE(prefs.match_scaled) << "a Picture preference, not in the Standard dialog";
  EXPECT_EQ(prefs.language, "fr");
}

TEST_F(PreferencesDialogTest, TheVerticalTitleBarFollowsTheTitleBarBox) {
  fkqt::se::PreferencesDialog dialog(prefs);
  dialog.load();
  auto& titlebar = control<QCheckBox>(dialog, "details_dialog_titlebar_enabled");
  auto& vertical = control<QCheckBox>(dialog, "details_dialog_vertical_titlebar");
  // Puts the box in a known state, so that the click below surely unchecks it.
  titlebar.setChecked(true);
  EXPECT_TRUE(vertical.isEnabled());
  titlebar.click();
  EXPECT_FALSE(vertical.isEnabled());
}

TEST_F(PreferencesDialogTest, WordControlsAreEnabledOnlyForTheScanTypesThatUseThem) {
  const struct {
    fkqt::AppMode mode;
    core::ScanType type;
    // Expected state of the hardness slider and of the similar-word and weighting boxes; tags is
    // that of the tag boxes, such as the year.
    bool words;
    bool tags;
  } cases[] = {
      {fkqt::AppMode::Standard, core::ScanType::Filename, true, false},
      {fkqt::AppMode::Standard, core::ScanType::Contents, false, false},
      {fkqt::AppMode::Music, core::ScanType::Tag, true, true},
      {fkqt::AppMode::Music, core::ScanType::Fields, true, false},
      {fkqt::AppMode::Music, core::ScanType::Contents, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // Set before load(), which takes the scan type from the preferences to decide what is enabled.
    prefs.set_scan_type(c.mode, c.type);
    std::unique_ptr<fkqt::PreferencesDialogBase> dialog =
        c.mode == fkqt::AppMode::Music ? MODES[1].make(prefs) : MODES[0].make(prefs);
    dialog->load();
    EXPECT_EQ(control<QSlider>(*dialog, "filter_hardness").isEnabled(), c.words);
    EXPECT_EQ(control<QCheckBox>(*dialog, "match_similar").isEnabled(), c.words);
    EXPECT_EQ(control<QCheckBox>(*dialog, "word_weighting").isEnabled(), c.words);
    // control() throws for a control that is not there, so the tag box is looked up only in the
    // Music dialog.
    if (c.mode == fkqt::AppMode::Music) {
      EXPECT_EQ(control<QCheckBox>(*dialog, "scan_tag_year").isEnabled(), c.tags);
    }
  }
}

TEST_F(PreferencesDialogTest, AnotherLanguageTellsOfTheRestartOnceTheSameOneDoesNot) {
  // Answers the message box, which would otherwise block the test, and keeps its text.
  testing_support::BoxAnswerer answerer;
  fkqt::se::PreferencesDialog dialog(prefs);
  dialog.load();
  // Saves with "fr" still chosen, so no message may appear.
  dialog.save();
  EXPECT_TRUE(answerer.texts.empty());
  auto& language = control<QComboBox>(dialog, "language");
  // findData() gives -1 for an unknown code, which would clear the choice and fail the check of
  // the saved language.
  language.setCurrentIndex(language.findData(QStringLiteral("de")));
  dialog.save();
  EXPECT_EQ(prefs.language, "de");
  // The list covers both saves, so exactly one message came, from the second.
  EXPECT_EQ(answerer.texts, std::vector<std::string>{
                                "Fennikin has to restart for language changes to take effect."});
}

TEST_F(PreferencesDialogTest, ALanguageWithoutCataloguesShowsEnglishAndKeepsItWithoutARestart) {
  for (const char* stored : {"", "sv"}) {
    // A new one for each pass, so texts starts out empty.
    testing_support::BoxAnswerer answerer;
    prefs.language = QString::fromUtf8(stored);
    fkqt::se::PreferencesDialog dialog(prefs);
    dialog.load();
    EXPECT_EQ(control<QComboBox>(dialog, "language").currentData().toString(), "en") << stored;
    dialog.save();
    EXPECT_EQ(prefs.language, "en") << stored;
    // The stored code changes, for example from "sv" to "en", but that alone must not bring up the
    // message.
    EXPECT_TRUE(answerer.texts.empty()) << stored;
  }
}

} // namespace
