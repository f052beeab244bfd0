/*
 * Adds the controls for word matching and small files to the shared preferences dialog, fills them
 * from the preferences and writes them back. Loading and saving reach the controls through
 * pointers that _setupPreferenceWidgets sets, so the widgets must be built first. The shared check
 * boxes are only placed in the layout here; this code neither loads nor saves their values.
 */
#include "qt/se/preferences_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>

#include "qt/preferences.h"
#include "qt/ui_text.h"

namespace fkqt::se {

PreferencesDialog::PreferencesDialog(Preferences& prefs, QWidget* parent)
    : PreferencesDialogBase(prefs, parent) {
  // Called here rather than left to the base constructor, where virtual calls would not yet reach
  // this class's overrides.
  setupUi();
}

void PreferencesDialog::_setupPreferenceWidgets() {
  auto* panel = new QWidget(this);
  panel->setMinimumHeight(136);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  wordWeightingBox_ = makeCheckBox("word_weighting", trui("Word weighting"), layout);
  matchSimilarBox_ = makeCheckBox("match_similar", trui("Match similar words"), layout);
  layout->addWidget(mixFileKindBox);
  layout->addWidget(useRegexpBox);
  layout->addWidget(removeEmptyFoldersBox);
  auto* smallFiles = new QHBoxLayout;
  // Made without a layout, because the box goes into the horizontal row with its edit field and
  // unit.
  ignoreSmallFilesBox_ =
      makeCheckBox("ignore_small_files", trui("Ignore files smaller than"), nullptr);
  smallFiles->addWidget(ignoreSmallFilesBox_);
  sizeThresholdEdit_ = new QLineEdit(panel);
  sizeThresholdEdit_->setObjectName(QStringLiteral("small_file_threshold"));
  sizeThresholdEdit_->setMaximumWidth(50);
  smallFiles->addWidget(sizeThresholdEdit_);
  smallFiles->addWidget(new QLabel(trui("KB"), panel));
  smallFiles->addStretch();
  layout->addLayout(smallFiles);
  layout->addWidget(ignoreHardlinkMatches);
  layout->addWidget(debugModeBox);
  generalLayout()->addWidget(panel);
}

void PreferencesDialog::_load(const Preferences& prefs, Section section) {
  if (!(section & GENERAL))
    return;
  matchSimilarBox_->setChecked(prefs.match_similar);
  wordWeightingBox_->setChecked(prefs.word_weighting);
  ignoreSmallFilesBox_->setChecked(prefs.ignore_small_files);
  sizeThresholdEdit_->setText(QString::number(prefs.small_file_threshold));
  // Word matching settings mean something only to a scan by file name.
  const bool words = prefs.get_scan_type(AppMode::Standard) == core::ScanType::Filename;
  // Disabling leaves the check marks as loaded, and _save stores them whether the boxes are
  // enabled or not.
  filterHardnessSlider->setEnabled(words);
  matchSimilarBox_->setEnabled(words);
  wordWeightingBox_->setEnabled(words);
}

void PreferencesDialog::_save(Preferences& prefs) {
  prefs.match_similar = matchSimilarBox_->isChecked();
  prefs.word_weighting = wordWeightingBox_->isChecked();
  prefs.ignore_small_files = ignoreSmallFilesBox_->isChecked();
  bool ok = false;
  // " 25 " gives 25; "1.5", an empty field or a number too large for int clears `ok`; "-3" parses
  // but is raised to 0.
  const int threshold = sizeThresholdEdit_->text().trimmed().toInt(&ok);
  // Anything but a whole number of kilobytes means no threshold.
  prefs.small_file_threshold = ok ? std::max(threshold, 0) : 0;
}

} // namespace fkqt::se
