/*
 * Builds the options window in code and copies settings between a Preferences object and the
 * controls. A mode's dialog calls setupUi() from its constructor, which creates both pages and
 * lets the mode add its own controls; load() then fills them and save() copies them back. Restore
 * Defaults goes through load() too, with a temporary object that holds the defaults. The dialog
 * keeps a bare pointer to the preferences, so that object has to outlive it. Since load() and
 * save() use the controls unchecked, setupUi() must run before either.
 */
#include "qt/preferences_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "qt/color_button.h"
#include "qt/preferences.h"
#include "qt/ui_text.h"
#include "qtlib/preferences.h"
#include "tscommon/platform.h"

namespace fkqt {
namespace {

// The languages the application ships catalogues for.
const char* const SUPPORTED_LANGUAGES[] = {"en", "fr", "de",    "el", "zh_CN", "cs", "it", "hy",
                                           "ru", "uk", "pt_BR", "vi", "pl_PL", "ko", "es", "nl"};

// The match is exact and case-sensitive: "zh_CN" is found, "zh" and "zh_cn" are not.
bool is_supported(const QString& code) {
  return std::any_of(std::begin(SUPPORTED_LANGUAGES), std::end(SUPPORTED_LANGUAGES),
                     [&](const char* supported) { return code == QLatin1String(supported); });
}

} // namespace

// Only the parity of the quotes counts. `"%d" "%r"` has four and passes, `"%d` has one and fails,
// and a command without quotes passes with zero. A backslash before a quote does not exempt it
// from the count.
bool has_balanced_quotes(const QString& command) {
  return command.count(QLatin1Char('"')) % 2 == 0;
}

// Qt::CustomizeWindowHint drops the default title bar hints, so just the title and the system menu
// asked for here remain. No widget is built yet: setupUi() calls the pure virtual
// _setupPreferenceWidgets(), which cannot be dispatched to the mode's class while this base
// constructor runs.
PreferencesDialogBase::PreferencesDialogBase(Preferences& prefs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint),
      prefs_(&prefs) {}

// The widgets are Qt children and go with the dialog; the preferences are not owned and stay.
PreferencesDialogBase::~PreferencesDialogBase() = default;

// Both pages must be complete before the mode's constructor goes on, because the mode's controls
// are created within makeGeneralPage().
void PreferencesDialogBase::setupUi() {
  setWindowTitle(trui("Options"));
  setModal(true);
  setSizeGripEnabled(false);
  auto* layout = new QVBoxLayout(this);
  // The dialog is held at its size hint, so the user cannot resize it, and it follows when
  // controls are shown or hidden.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  tabs_ = new QTabWidget(this);
  // The display page first: a mode's general controls may add to its details group.
  QWidget* display = makeDisplayPage();
  // "General" must stay at index 0: accept() and buttonClicked() identify the page by that number,
  // not by its widget. The pages are therefore added in the opposite order to their construction.
  tabs_->addTab(makeGeneralPage(), trui("General"));
  tabs_->addTab(display, trui("Display"));
  layout->addWidget(tabs_);
  button_box_ = new QDialogButtonBox(
      QDialogButtonBox::Cancel | QDialogButtonBox::Ok | QDialogButtonBox::RestoreDefaults, this);
  layout->addWidget(button_box_);
  // accept() is virtual, so OK runs the quote check below and not QDialog's version directly.
  connect(button_box_, &QDialogButtonBox::accepted, this, &PreferencesDialogBase::accept);
  connect(button_box_, &QDialogButtonBox::rejected, this, &PreferencesDialogBase::reject);
  // This signal comes for OK and Cancel as well, which is why buttonClicked() looks at the role
  // first.
  connect(button_box_, &QDialogButtonBox::clicked, this, &PreferencesDialogBase::buttonClicked);
}

// The box starts as a child of the dialog and is reparented when it enters a layout installed on a
// page. With a null layout the caller has to place it or hide it; otherwise it would appear in the
// dialog's top left corner, over the other controls.
QCheckBox* PreferencesDialogBase::makeCheckBox(const char* name, const QString& text,
                                               QVBoxLayout* layout) {
  auto* box = new QCheckBox(text, this);
  box->setObjectName(QLatin1String(name));
  if (layout)
    layout->addWidget(box);
  return box;
}

// Needs makeDisplayPage() to have run, as that creates the layout. The form counts as one item:
// with two check boxes and the form, count() is 3, the new box goes in at 2 and the form moves to
// 3.
void PreferencesDialogBase::addDetailsWindowCheckBox(QCheckBox* box) {
  // The colour form stays last.
  details_layout_->insertWidget(details_layout_->count() - 1, box);
}

QWidget* PreferencesDialogBase::makeGeneralPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);

  auto* hardness = new QHBoxLayout;
  hardness->addWidget(new QLabel(trui("Filter Hardness:"), page), 0, Qt::AlignTop);
  auto* sliderColumn = new QVBoxLayout;
  auto* sliderRow = new QHBoxLayout;
  filterHardnessSlider = new QSlider(Qt::Horizontal, page);
  filterHardnessSlider->setObjectName(QStringLiteral("filter_hardness"));
  // The slider clamps to this range, so save() cannot store a percentage outside 1 to 100.
  filterHardnessSlider->setRange(1, 100);
  // With tracking on, valueChanged arrives during a drag and the number beside the slider keeps up
  // with the handle.
  filterHardnessSlider->setTracking(true);
  sliderRow->addWidget(filterHardnessSlider);
  filterHardnessLabel_ = new QLabel(QStringLiteral("100"), page);
  filterHardnessLabel_->setMinimumWidth(21);
  filterHardnessLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  sliderRow->addWidget(filterHardnessLabel_);
  sliderColumn->addLayout(sliderRow);
  auto* ends = new QHBoxLayout;
  ends->addWidget(new QLabel(trui("More Results"), page));
  ends->addStretch();
  ends->addWidget(new QLabel(trui("Fewer Results"), page));
  ends->addSpacing(filterHardnessLabel_->minimumWidth() + sliderRow->spacing());
  sliderColumn->addLayout(ends);
  hardness->addLayout(sliderColumn);
  layout->addLayout(hardness);
  // The label is the context object, so the connection ends with it. The signal comes just for a
  // changed value, a gap that setFilterHardness() covers.
  connect(filterHardnessSlider, &QSlider::valueChanged, filterHardnessLabel_,
          [this](int value) { filterHardnessLabel_->setNum(value); });

  // Made here, placed by the mode in its own order.
  mixFileKindBox = makeCheckBox("mix_file_kind", trui("Can mix file kind"), nullptr);
  useRegexpBox =
      makeCheckBox("use_regexp", trui("Use regular expressions when filtering"), nullptr);
  removeEmptyFoldersBox =
      makeCheckBox("remove_empty_folders", trui("Remove empty folders on delete or move"), nullptr);
  ignoreHardlinkMatches = makeCheckBox(
      "ignore_hardlink_matches", trui("Ignore duplicates hardlinking to the same file"), nullptr);
  debugModeBox = makeCheckBox("debug_mode", trui("Debug mode (restart required)"), nullptr);

  // This layout has to exist before the hook below, since generalLayout() hands it to the mode.
  // Its place in the page puts the mode's controls between the slider and the copy and move row.
  mode_layout_ = new QVBoxLayout;
  layout->addLayout(mode_layout_);
  // The five shared boxes above are made by now, so the mode can place, hide or disable them here.
  _setupPreferenceWidgets();

  auto* copyMove = new QHBoxLayout;
  copyMove->addWidget(new QLabel(trui("Copy and Move:"), page));
  copyMoveDestinationComboBox_ = new QComboBox(page);
  copyMoveDestinationComboBox_->setObjectName(QStringLiteral("destination_type"));
  // The position of an entry is the stored value: load() and save() pass the index straight
  // through. Reordering or inserting entries would change the meaning of settings already stored.
  copyMoveDestinationComboBox_->addItems({trui("Right in destination"),
                                          trui("Recreate relative path"),
                                          trui("Recreate absolute path")});
  copyMove->addWidget(copyMoveDestinationComboBox_);
  copyMove->addStretch();
  layout->addLayout(copyMove);
  layout->addWidget(new QLabel(trui("Custom Command (arguments: %d for dupe, %r for ref):"), page));
  customCommandEdit_ = new QLineEdit(page);
  customCommandEdit_->setObjectName(QStringLiteral("custom_command"));
  layout->addWidget(customCommandEdit_);
  layout->addStretch();
  return page;
}

QWidget* PreferencesDialogBase::makeDisplayPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->setSpacing(5);

  auto* interface = new QGroupBox(QStringLiteral("&General Interface"), page);
  auto* interfaceLayout = new QVBoxLayout(interface);
  auto* language = new QHBoxLayout;
  language->addWidget(new QLabel(trui("Language:"), interface));
  languageComboBox_ = new QComboBox(interface);
  languageComboBox_->setObjectName(QStringLiteral("language"));
  // Works on a copy of the name list. Languages without an entry in SUPPORTED_LANGUAGES are
  // dropped, and the rest are sorted by displayed name under the rules of the current locale.
  auto names = qtlib::get_langnames();
  std::erase_if(names, [](const auto& entry) { return !is_supported(entry.first); });
  std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
    return QString::localeAwareCompare(a.second, b.second) < 0;
  });
  // The code travels as item data, so lookup and saving do not depend on the sort order or on the
  // displayed name.
  for (const auto& [code, name] : names)
    languageComboBox_->addItem(name, code);
  language->addWidget(languageComboBox_);
  language->addStretch();
  interfaceLayout->addLayout(language);
  tabsDefaultPosBox_ =
      new QCheckBox(trui("Use default position for tab bar (requires restart)"), interface);
  tabsDefaultPosBox_->setObjectName(QStringLiteral("tabs_default_pos"));
  tabsDefaultPosBox_->setToolTip(
      trui("Place the tab bar below the main menu instead of next to it\nOn MacOS, the tab bar "
           "will fill up the window's width instead."));
  interfaceLayout->addWidget(tabsDefaultPosBox_);
  layout->addWidget(interface);

  auto* table = new QGroupBox(QStringLiteral("&Result Table"), page);
  auto* form = new QFormLayout(table);
  form->setLabelAlignment(Qt::AlignLeft);
  fontSizeSpinBox_ = new QSpinBox(table);
  fontSizeSpinBox_->setObjectName(QStringLiteral("tableFontSize"));
  // The maximum stays at QSpinBox's default of 99. A loaded size outside 5 to 99 is clamped, and
  // save() then stores the clamped number: 3 becomes 5.
  fontSizeSpinBox_->setMinimum(5);
  form->addRow(trui("Font size:"), fontSizeSpinBox_);
  referenceBoldFontBox_ = new QCheckBox(trui("Use bold font for references"), table);
  referenceBoldFontBox_->setObjectName(QStringLiteral("reference_bold_font"));
  form->addRow(referenceBoldFontBox_);
  // Adds one labelled colour button to the form and returns it, so the rows appear in the order of
  // the calls below.
  const auto colorRow = [&](const char* name, const char* label) {
    auto* button = new ColorPickerButton(table);
    button->setObjectName(QLatin1String(name));
    form->addRow(trui(label), button);
    return button;
  };
  resultTableRefForegroundColor_ =
      colorRow("result_table_ref_foreground_color", "Reference foreground color:");
  resultTableRefBackgroundColor_ =
      colorRow("result_table_ref_background_color", "Reference background color:");
  resultTableDeltaForegroundColor_ =
      colorRow("result_table_delta_foreground_color", "Delta foreground color:");
  layout->addWidget(table);

  auto* details = new QGroupBox(QStringLiteral("&Details Window"), page);
  details_layout_ = new QVBoxLayout(details);
  titlebarEnabledBox_ = new QCheckBox(trui("Show the title bar and can be docked"), details);
  titlebarEnabledBox_->setObjectName(QStringLiteral("details_dialog_titlebar_enabled"));
  titlebarEnabledBox_->setToolTip(
      tscommon::ISLINUX
          ? trui("While the title bar is hidden, use the modifier key to drag the floating window "
                 "around")
          : trui("The title bar can only be disabled while the window is docked"));
  details_layout_->addWidget(titlebarEnabledBox_);
  verticalTitlebarBox_ = new QCheckBox(trui("Vertical title bar"), details);
  verticalTitlebarBox_->setObjectName(QStringLiteral("details_dialog_vertical_titlebar"));
  verticalTitlebarBox_->setToolTip(
      trui("Change the title bar from horizontal on top, to vertical on the left side"));
  details_layout_->addWidget(verticalTitlebarBox_);
  // Disabling the vertical box leaves its check mark alone, so save() still keeps that choice
  // while the title bar is off.
  connect(titlebarEnabledBox_, &QCheckBox::toggled, verticalTitlebarBox_, &QWidget::setEnabled);
  auto* detailsForm = new QFormLayout;
  detailsForm->setLabelAlignment(Qt::AlignLeft);
  detailsForm->setHorizontalSpacing(50);
  detailsTableDeltaForegroundColor_ = new ColorPickerButton(details);
  detailsTableDeltaForegroundColor_->setObjectName(
      QStringLiteral("details_table_delta_foreground_color"));
  detailsForm->addRow(trui("Delta foreground color:"), detailsTableDeltaForegroundColor_);
  // Has to be the last item added here, because addDetailsWindowCheckBox() inserts just before the
  // final one.
  details_layout_->addLayout(detailsForm);
  layout->addWidget(details);
  layout->addStretch();
  return page;
}

// Sets the label directly because an unchanged slider emits nothing: it rests at 1 once its range
// is set, so loading 1 would leave the initial "100" on display. The number is read back from the
// slider to show the clamped value, 100 for an input of 150.
void PreferencesDialogBase::setFilterHardness(int value) {
  filterHardnessSlider->setValue(value);
  filterHardnessLabel_->setNum(filterHardnessSlider->value());
}

// findData() gives -1 for an unknown code. The fallback is the English entry, wherever sorting put
// it, and index 0 if English is not listed either.
int PreferencesDialogBase::languageIndex(const QString& code) const {
  // A language without a catalogue runs in English, and saving the dialog stores it as such.
  const int index = languageComboBox_->findData(code);
  return index >= 0 ? index : std::max(0, languageComboBox_->findData(QStringLiteral("en")));
}

void PreferencesDialogBase::load(const Preferences* prefs, Section section) {
  const Preferences& from = prefs ? *prefs : *prefs_;
  // Sections are bits, so ALL (3) enters both blocks while GENERAL (1) or DISPLAY (2) enters one.
  if (section & GENERAL) {
    setFilterHardness(from.filter_hardness);
    mixFileKindBox->setChecked(from.mix_file_kind);
    useRegexpBox->setChecked(from.use_regexp);
    removeEmptyFoldersBox->setChecked(from.remove_empty_folders);
    ignoreHardlinkMatches->setChecked(from.ignore_hardlink_matches);
    debugModeBox->setChecked(from.debug_mode);
    copyMoveDestinationComboBox_->setCurrentIndex(from.destination_type);
    customCommandEdit_->setText(from.custom_command);
  }
  if (section & DISPLAY) {
    referenceBoldFontBox_->setChecked(from.reference_bold_font);
    tabsDefaultPosBox_->setChecked(from.tabs_default_pos);
    titlebarEnabledBox_->setChecked(from.details_dialog_titlebar_enabled);
    verticalTitlebarBox_->setChecked(from.details_dialog_vertical_titlebar);
    // Set explicitly because toggled is not emitted when the title bar box already has the loaded
    // state. A new box is unchecked, so loading false would otherwise leave the vertical box
    // enabled.
    verticalTitlebarBox_->setEnabled(titlebarEnabledBox_->isChecked());
    fontSizeSpinBox_->setValue(from.tableFontSize);
    resultTableRefForegroundColor_->setColor(from.result_table_ref_foreground_color);
    resultTableRefBackgroundColor_->setColor(from.result_table_ref_background_color);
    resultTableDeltaForegroundColor_->setColor(from.result_table_delta_foreground_color);
    detailsTableDeltaForegroundColor_->setColor(from.details_table_delta_foreground_color);
    // The language is the user's choice, never a default: Restore Defaults keeps it.
    languageComboBox_->setCurrentIndex(languageIndex(prefs_->language));
  }
  // Runs after the shared controls have their values, so the mode can rely on them. It is called
  // for every section and has to test the bits itself.
  _load(from, section);
}

// Covers both pages, whichever is shown, and checks nothing itself; the quote check belongs to
// accept().
void PreferencesDialogBase::save() {
  Preferences& prefs = *prefs_;
  prefs.filter_hardness = filterHardnessSlider->value();
  prefs.mix_file_kind = mixFileKindBox->isChecked();
  prefs.use_regexp = useRegexpBox->isChecked();
  prefs.remove_empty_folders = removeEmptyFoldersBox->isChecked();
  prefs.ignore_hardlink_matches = ignoreHardlinkMatches->isChecked();
  prefs.debug_mode = debugModeBox->isChecked();
  prefs.destination_type = copyMoveDestinationComboBox_->currentIndex();
  prefs.custom_command = customCommandEdit_->text();
  prefs.tableFontSize = fontSizeSpinBox_->value();
  prefs.tabs_default_pos = tabsDefaultPosBox_->isChecked();
  prefs.reference_bold_font = referenceBoldFontBox_->isChecked();
  prefs.details_dialog_titlebar_enabled = titlebarEnabledBox_->isChecked();
  prefs.details_dialog_vertical_titlebar = verticalTitlebarBox_->isChecked();
  prefs.result_table_ref_foreground_color = resultTableRefForegroundColor_->color();
  prefs.result_table_ref_background_color = resultTableRefBackgroundColor_->color();
  prefs.result_table_delta_foreground_color = resultTableDeltaForegroundColor_->color();
  prefs.details_table_delta_foreground_color = detailsTableDeltaForegroundColor_->color();

  const QString chosen = languageComboBox_->currentData().toString();
  // An unsupported stored code counts as English, in line with what languageIndex() selects. With
  // "ja" stored the box shows English, so saving it untouched compares "en" with "en" and gives no
  // message.
  const QString current = is_supported(prefs.language) ? prefs.language : QStringLiteral("en");
  if (chosen != current)
    QMessageBox::information(this, QString(),
                             trui("Fennikin has to restart for language changes to take effect."));
  // Assigned after the comparison above, which needs the old value.
  prefs.language = chosen;
  _save(prefs);
}

// The defaults live in a local object and reach just the controls, so Cancel still leaves the
// dialog's preferences as they were.
void PreferencesDialogBase::resetToDefaults(Section section) {
  const Preferences defaults;
  load(&defaults, section);
}

// Restore Defaults is the one button of this box with ResetRole; OK and Cancel return here and act
// through their own signals.
void PreferencesDialogBase::buttonClicked(QAbstractButton* button) {
  if (button_box_->buttonRole(button) != QDialogButtonBox::ResetRole)
    return;
  // Any tab other than the first counts as the display page, including one a mode might add
  // through tabs().
  resetToDefaults(tabs_->currentIndex() == 0 ? GENERAL : DISPLAY);
}

void PreferencesDialogBase::accept() {
  if (!has_balanced_quotes(customCommandEdit_->text())) {
    // Brings up the page with the command field first, so that the user sees the text the message
    // is about.
    tabs_->setCurrentIndex(0);
    customCommandEdit_->setFocus();
    QMessageBox::warning(this, QString(),
                         trui("The custom command has a double quote without its closing partner. "
                              "Close each quoted part with a second double quote."));
    return;
  }
  // Reached just with balanced quotes. This call closes the dialog with the Accepted result.
  QDialog::accept();
}

} // namespace fkqt
