#pragma once

#include "qt/preferences_dialog.h"

namespace fkqt::se {

// The Standard mode's options: word matching and the small-file threshold besides the shared
// controls.
class PreferencesDialog : public PreferencesDialogBase {
  Q_OBJECT

public:
  PreferencesDialog(Preferences& prefs, QWidget* parent = nullptr);

protected:
  void _setupPreferenceWidgets() override;
  void _load(const Preferences& prefs, Section section) override;
  void _save(Preferences& prefs) override;

private:
  QCheckBox* wordWeightingBox_ = nullptr;
  QCheckBox* matchSimilarBox_ = nullptr;
  QCheckBox* ignoreSmallFilesBox_ = nullptr;
  QLineEdit* sizeThresholdEdit_ = nullptr;
};

} // namespace fkqt::se
