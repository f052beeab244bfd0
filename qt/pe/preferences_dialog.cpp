/*
 * Adds the Picture mode's options to the shared preferences dialog and carries them to and from
 * Preferences. _setupPreferenceWidgets() puts the matching and cache options on the general page
 * and hands two viewer options to the details window's group. _load() fills each part only when
 * its section is asked for, while _save() writes everything. Both use the widget pointers
 * unchecked, so setup has to come first.
 */
#include "qt/pe/preferences_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QSlider>
#include <QVBoxLayout>

#include "qt/preferences.h"
#include "qt/ui_text.h"
#include "qtlib/radio_box.h"
#include "tscommon/platform.h"

namespace fkqt::pe {
namespace {

// Must match the place of "Shelve" in the list given to the RadioBox; reordering that list alone
// would store the wrong cache type.
constexpr int SHELVE_INDEX = 1;

} // namespace

PreferencesDialog::PreferencesDialog(Preferences& prefs, QWidget* parent)
    : PreferencesDialogBase(prefs, parent) {
  setupUi();
}

void PreferencesDialog::_setupPreferenceWidgets() {
  QVBoxLayout* layout = generalLayout();
  matchScaledBox_ =
      makeCheckBox("match_scaled", trui("Match pictures of different dimensions"), layout);
  layout->addWidget(mixFileKindBox);
  layout->addWidget(useRegexpBox);
  layout->addWidget(removeEmptyFoldersBox);
  layout->addWidget(ignoreHardlinkMatches);
  layout->addWidget(debugModeBox);
  auto* form = new QFormLayout;
  cacheTypeRadio_ = new qtlib::RadioBox(this, {QStringLiteral("Sqlite"), QStringLiteral("Shelve")},
                                        /*spread=*/false);
  cacheTypeRadio_->setObjectName(QStringLiteral("picture_cache_type"));
  cacheTypeRadio_->layout()->setContentsMargins(0, 0, 0, 0);
  form->addRow(trui("Picture cache mode:"), cacheTypeRadio_);
  layout->addLayout(form);

  // Made with a null layout, since addDetailsWindowCheckBox() takes the box below.
  overrideThemeIconsBox_ = makeCheckBox("details_dialog_override_theme_icons",
                                        trui("Override theme icons in viewer toolbar"), nullptr);
  overrideThemeIconsBox_->setToolTip(
      trui("Use our own internal icons instead of those provided by the theme engine"));
  // Only Linux themes provide the icons that this replaces.
  overrideThemeIconsBox_->setEnabled(tscommon::ISLINUX);
  addDetailsWindowCheckBox(overrideThemeIconsBox_);
  showScrollbarsBox_ = makeCheckBox("details_dialog_viewers_show_scrollbars",
                                    trui("Show scrollbars in image viewers"), nullptr);
  showScrollbarsBox_->setToolTip(trui("When the image displayed doesn't fit the viewport, show "
                                      "scrollbars to span the view around"));
  addDetailsWindowCheckBox(showScrollbarsBox_);
}

void PreferencesDialog::_load(const Preferences& prefs, Section section) {
  // The two sections are tested separately, so a mask with both bits fills both parts.
  if (section & GENERAL) {
    matchScaledBox_->setChecked(prefs.match_scaled);
    // Whatever is not exactly "shelve", an unknown value included, selects index 0, and the next
    // save then stores "sqlite".
    cacheTypeRadio_->set_selected_index(
        prefs.picture_cache_type == QLatin1String("shelve") ? SHELVE_INDEX : 0);
    // The slider is of use to the FuzzyBlock scan alone. Its state is worked out from the stored
    // scan type on each load of this section.
    filterHardnessSlider->setEnabled(prefs.get_scan_type(AppMode::Picture) ==
                                     core::ScanType::FuzzyBlock);
  }
  if (section & DISPLAY) {
    overrideThemeIconsBox_->setChecked(prefs.details_dialog_override_theme_icons);
    showScrollbarsBox_->setChecked(prefs.details_dialog_viewers_show_scrollbars);
  }
}

void PreferencesDialog::_save(Preferences& prefs) {
  prefs.match_scaled = matchScaledBox_->isChecked();
  // The stored words are lower case, unlike the labels, and _load() compares them with case, so
  // both places must agree.
  prefs.picture_cache_type = cacheTypeRadio_->selected_index() == SHELVE_INDEX
                                 ? QStringLiteral("shelve")
                                 : QStringLiteral("sqlite");
  // Saved even where the box is disabled: it still holds the value loaded, so the setting passes
  // through unchanged.
  prefs.details_dialog_override_theme_icons = overrideThemeIconsBox_->isChecked();
  prefs.details_dialog_viewers_show_scrollbars = showScrollbarsBox_->isChecked();
}

} // namespace fkqt::pe
