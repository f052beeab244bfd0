#pragma once

#include <QDialog>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;

namespace fkqt {

class ColorPickerButton;
class Preferences;

// The "Options" dialog: the frame, the "Display" page and the controls that every mode shares,
// with loading, saving and resetting; each mode's dialog adds its own controls to the "General"
// page. Every control carries the name of the preference it edits as its object name.
//
// Nothing reaches the preferences before save(), which the owner calls once the dialog was
// accepted; Restore Defaults changes only the controls of the page shown.
class PreferencesDialogBase : public QDialog {
  Q_OBJECT

public:
  // The controls of a page, for loading and resetting.
  enum Section { GENERAL = 0x1, DISPLAY = 0x2, ALL = GENERAL | DISPLAY };

  ~PreferencesDialogBase() override;

  // Fills the controls of `section` from `prefs`, the dialog's own preferences when null.
  void load(const Preferences* prefs = nullptr, Section section = ALL);
  // Every control into the dialog's preferences. A language other than the current one first
  // tells the user that it takes a restart.
  void save();
  // The controls of `section` from the defaults.
  void resetToDefaults(Section section);
  // Restore Defaults resets the page shown; other buttons are the button box's own.
  void buttonClicked(QAbstractButton* button);

  QTabWidget& tabs() const { return *tabs_; }
  QDialogButtonBox& buttonBox() const { return *button_box_; }

  // Refuses a custom command whose double quotes are unbalanced, with a message; the dialog stays
  // open with the text as typed.
  void accept() override;

protected:
  PreferencesDialogBase(Preferences& prefs, QWidget* parent);

  // Builds the pages; the mode's dialog calls it once from its constructor.
  void setupUi();

  // The mode's controls of the "General" page, added to generalLayout().
  virtual void _setupPreferenceWidgets() = 0;
  virtual void _load(const Preferences& prefs, Section section) = 0;
  virtual void _save(Preferences& prefs) = 0;

  // A check box for the preference `name`, appended to `layout` when one is given.
  QCheckBox* makeCheckBox(const char* name, const QString& text, QVBoxLayout* layout);
  // Appends a check box to the "Details Window" group, before its colour.
  void addDetailsWindowCheckBox(QCheckBox* box);
  QVBoxLayout* generalLayout() const { return mode_layout_; }

  // The shared controls that each mode enables by its scan type.
  QSlider* filterHardnessSlider = nullptr;
  QCheckBox* mixFileKindBox = nullptr;
  QCheckBox* useRegexpBox = nullptr;
  QCheckBox* removeEmptyFoldersBox = nullptr;
  QCheckBox* ignoreHardlinkMatches = nullptr;
  QCheckBox* debugModeBox = nullptr;

private:
  QWidget* makeGeneralPage();
  QWidget* makeDisplayPage();
  void setFilterHardness(int value);
  // The index of the language box's entry for `code`; 0 for a code it does not list.
  int languageIndex(const QString& code) const;

  Preferences* prefs_;
  QTabWidget* tabs_ = nullptr;
  QDialogButtonBox* button_box_ = nullptr;
  QVBoxLayout* mode_layout_ = nullptr;
  QVBoxLayout* details_layout_ = nullptr;
  QLabel* filterHardnessLabel_ = nullptr;
  QComboBox* copyMoveDestinationComboBox_ = nullptr;
  QLineEdit* customCommandEdit_ = nullptr;
  QComboBox* languageComboBox_ = nullptr;
  QCheckBox* tabsDefaultPosBox_ = nullptr;
  QSpinBox* fontSizeSpinBox_ = nullptr;
  QCheckBox* referenceBoldFontBox_ = nullptr;
  ColorPickerButton* resultTableRefForegroundColor_ = nullptr;
  ColorPickerButton* resultTableRefBackgroundColor_ = nullptr;
  ColorPickerButton* resultTableDeltaForegroundColor_ = nullptr;
  QCheckBox* titlebarEnabledBox_ = nullptr;
  QCheckBox* verticalTitlebarBox_ = nullptr;
  ColorPickerButton* detailsTableDeltaForegroundColor_ = nullptr;
};

// Whether every double quote of a custom command template has its closing partner.
bool has_balanced_quotes(const QString& command);

} // namespace fkqt
