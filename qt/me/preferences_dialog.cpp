/*
 * Adds the Music mode's check boxes to the shared preferences dialog and carries their state to
 * and from Preferences. _setupPreferenceWidgets() makes the boxes, _load() fills them and greys
 * out those that the scan type has no use for, and _save() writes them back. _load() and _save()
 * use the box pointers unchecked, so the widgets must have been set up before either runs.
 */
#include "qt/me/preferences_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>

#include "qt/preferences.h"
#include "qt/ui_text.h"

namespace fkqt::me {

PreferencesDialog::PreferencesDialog(Preferences& prefs, QWidget* parent)
    : PreferencesDialogBase(prefs, parent) {
  setupUi();
}

void PreferencesDialog::_setupPreferenceWidgets() {
  auto* tags = new QWidget(this);
  tags->setMinimumHeight(40);
  auto* tagsLayout = new QVBoxLayout(tags);
  tagsLayout->setContentsMargins(0, 0, 0, 0);
  tagsLayout->setSpacing(0);
  tagsLayout->addWidget(new QLabel(trui("Tags to scan:"), tags));
  auto* row = new QHBoxLayout;
  row->addSpacing(15);
  tagTrackBox_ = makeCheckBox("scan_tag_track", trui("Track"), nullptr);
  tagArtistBox_ = makeCheckBox("scan_tag_artist", trui("Artist"), nullptr);
  tagAlbumBox_ = makeCheckBox("scan_tag_album", trui("Album"), nullptr);
  tagTitleBox_ = makeCheckBox("scan_tag_title", trui("Title"), nullptr);
  tagGenreBox_ = makeCheckBox("scan_tag_genre", trui("Genre"), nullptr);
  tagYearBox_ = makeCheckBox("scan_tag_year", trui("Year"), nullptr);
  // The six boxes were made with a null layout, so they are placed here, left to right in this
  // order; the stretch after them takes the spare width.
  for (QCheckBox* box :
       {tagTrackBox_, tagArtistBox_, tagAlbumBox_, tagTitleBox_, tagGenreBox_, tagYearBox_})
    row->addWidget(box);
  row->addStretch();
  tagsLayout->addLayout(row);
  // The boxes from mixFileKindBox down are not made, loaded or saved in this class; it only
  // decides where they stand.
  QVBoxLayout* layout = generalLayout();
  layout->addWidget(tags);
  wordWeightingBox_ = makeCheckBox("word_weighting", trui("Word weighting"), layout);
  matchSimilarBox_ = makeCheckBox("match_similar", trui("Match similar words"), layout);
  layout->addWidget(mixFileKindBox);
  layout->addWidget(useRegexpBox);
  layout->addWidget(removeEmptyFoldersBox);
  layout->addWidget(ignoreHardlinkMatches);
  layout->addWidget(debugModeBox);
}

void PreferencesDialog::_load(const Preferences& prefs, Section section) {
  // Section is tested as a bit mask. Everything filled below counts as GENERAL, so loading another
  // section leaves the user's unsaved choices alone.
  if (!(section & GENERAL))
    return;
  tagTrackBox_->setChecked(prefs.scan_tag_track);
  tagArtistBox_->setChecked(prefs.scan_tag_artist);
  tagAlbumBox_->setChecked(prefs.scan_tag_album);
  tagTitleBox_->setChecked(prefs.scan_tag_title);
  tagGenreBox_->setChecked(prefs.scan_tag_genre);
  tagYearBox_->setChecked(prefs.scan_tag_year);
  matchSimilarBox_->setChecked(prefs.match_similar);
  wordWeightingBox_->setChecked(prefs.word_weighting);
  using core::ScanType;
  const ScanType scan_type = prefs.get_scan_type(AppMode::Music);
  // With Tag, the slider, the word boxes and the tag boxes are all enabled; with Fields, the tag
  // boxes are greyed; with a type not listed here, all of them are.
  const bool words = scan_type == ScanType::Filename || scan_type == ScanType::Fields ||
                     scan_type == ScanType::FieldsNoOrder || scan_type == ScanType::Tag;
  filterHardnessSlider->setEnabled(words);
  matchSimilarBox_->setEnabled(words);
  wordWeightingBox_->setEnabled(words);
  for (QCheckBox* box :
       {tagTrackBox_, tagArtistBox_, tagAlbumBox_, tagTitleBox_, tagGenreBox_, tagYearBox_})
    box->setEnabled(scan_type == ScanType::Tag);
}

void PreferencesDialog::_save(Preferences& prefs) {
  // Greyed boxes are saved too: isChecked() does not depend on the enabled state, so the choice of
  // tags outlasts a spell under another scan type.
  prefs.scan_tag_track = tagTrackBox_->isChecked();
  prefs.scan_tag_artist = tagArtistBox_->isChecked();
  prefs.scan_tag_album = tagAlbumBox_->isChecked();
  prefs.scan_tag_title = tagTitleBox_->isChecked();
  prefs.scan_tag_genre = tagGenreBox_->isChecked();
  prefs.scan_tag_year = tagYearBox_->isChecked();
  prefs.match_similar = matchSimilarBox_->isChecked();
  prefs.word_weighting = wordWeightingBox_->isChecked();
}

} // namespace fkqt::me
