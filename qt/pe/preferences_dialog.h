#pragma once

#include "qt/preferences_dialog.h"

namespace qtlib {
class RadioBox;
}

namespace fkqt::pe {

// The Picture mode's options: scaled matching, the picture cache's store and the image viewers
// besides the shared controls.
class PreferencesDialog : public PreferencesDialogBase {
  Q_OBJECT

public:
  PreferencesDialog(Preferences& prefs, QWidget* parent = nullptr);

protected:
  void _setupPreferenceWidgets() override;
  void _load(const Preferences& prefs, Section section) override;
  void _save(Preferences& prefs) override;

private:
  QCheckBox* matchScaledBox_ = nullptr;
  qtlib::RadioBox* cacheTypeRadio_ = nullptr;
  QCheckBox* overrideThemeIconsBox_ = nullptr;
  QCheckBox* showScrollbarsBox_ = nullptr;
};

} // namespace fkqt::pe
