#pragma once

#include "qt/preferences_dialog.h"

namespace fkqt::me {

// The Music mode's options: the tags to compare and word matching besides the shared controls.
class PreferencesDialog : public PreferencesDialogBase {
  Q_OBJECT

public:
  PreferencesDialog(Preferences& prefs, QWidget* parent = nullptr);

protected:
  void _setupPreferenceWidgets() override;
  void _load(const Preferences& prefs, Section section) override;
  void _save(Preferences& prefs) override;

private:
  QCheckBox* tagTrackBox_ = nullptr;
  QCheckBox* tagArtistBox_ = nullptr;
  QCheckBox* tagAlbumBox_ = nullptr;
  QCheckBox* tagTitleBox_ = nullptr;
  QCheckBox* tagGenreBox_ = nullptr;
  QCheckBox* tagYearBox_ = nullptr;
  QCheckBox* wordWeightingBox_ = nullptr;
  QCheckBox* matchSimilarBox_ = nullptr;
};

} // namespace fkqt::me
