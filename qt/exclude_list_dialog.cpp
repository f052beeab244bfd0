/*
 * Runs the dialog that edits the exclusion expressions and tries them on a sample path. Adding,
 * removing and restoring go to the core model, and a rejected expression is reported as a message.
 * A test can colour two things: table rows, through the model, and the input line, if the
 * expression typed there matches. The flags tested_any_ and input_colored_ record the outcome, so
 * that later edits know what to undo.
 */
#include "qt/exclude_list_dialog.h"

#include <exception>
#include <string>

#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "core/app/fennikin_view.h"
#include "core/selection/already_there_error.h"
#include "qt/exclude_list_table.h"
#include "qt/preferences.h"
#include "qt/ui_text.h"
#include "qtlib/search_edit.h"
#include "qtlib/text_conversion.h"
#include "tscommon/regex.h"
#include "tscommon/translation.h"

namespace fkqt {
namespace {

const char* const TESTED_STYLE = "background-color: rgb(10, 200, 10);";

} // namespace

// CustomizeWindowHint switches off the default title bar hints, and those listed with it put back
// only the title and the system menu. table_ is made before the signals are connected because the
// test line's handler uses it, and set_view is called after all the widgets are made.
ExcludeListDialog::ExcludeListDialog(core::gui::ExcludeListDialogCore& model,
                                     core::FennikinView& messages, const Preferences& prefs,
                                     QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint),
      model_(&model), messages_(&messages) {
  setWindowTitle(trui("Exclusion Filters"));
  auto* grid = new QGridLayout(this);
  input_line_ = new QLineEdit(this);
  input_line_->setPlaceholderText(trui("Type a Perl-compatible regular expression here..."));
  add_button_ = new QPushButton(trui("Add"), this);
  grid->addWidget(input_line_, 0, 0);
  grid->addWidget(add_button_, 0, 1, Qt::AlignLeft);

  table_view_ = new QTableView(this);
  table_view_->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::SelectedClicked);
  table_view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_view_->setShowGrid(false);
  table_view_->verticalHeader()->setVisible(false);
  QHeaderView* header = table_view_->horizontalHeader();
  header->setVisible(true);
  header->setSectionsMovable(false);
  header->setSectionResizeMode(QHeaderView::Fixed);
  header->setStretchLastSection(true);
  header->setHighlightSections(false);
  QFont font = table_view_->font();
  font.setPointSize(prefs.tableFontSize);
  table_view_->setFont(font);
  table_view_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 2);
  // The table spans rows 1 to 5 beside the buttons in rows 1 to 4. Row 5 takes the spare height,
  // which keeps the buttons together at the top.
  grid->addWidget(table_view_, 1, 0, 5, 1);

  remove_button_ = new QPushButton(trui("Remove Selected"), this);
  restore_defaults_button_ = new QPushButton(trui("Restore defaults"), this);
  help_button_ = new QPushButton(trui("Help"), this);
  close_button_ = new QPushButton(trui("Close"), this);
  grid->addWidget(remove_button_, 1, 1);
  grid->addWidget(restore_defaults_button_, 2, 1);
  grid->addWidget(help_button_, 3, 1);
  grid->addWidget(close_button_, 4, 1);
  grid->setRowStretch(5, 1);

  test_line_ = new qtlib::ClearableEdit(this);
  test_line_->setPlaceholderText(trui("Type a file system path or filename here..."));
  test_button_ = new QPushButton(trui("Test string"), this);
  grid->addWidget(test_line_, 6, 0);
  grid->addWidget(test_button_, 6, 1);

  table_ = std::make_unique<ExcludeListTable>(model.exclude_list_table(), *table_view_);

  connect(add_button_, &QPushButton::clicked, this, &ExcludeListDialog::addStringFromLineEdit);
  connect(input_line_, &QLineEdit::returnPressed, this, &ExcludeListDialog::addStringFromLineEdit);
  connect(remove_button_, &QPushButton::clicked, this, [this] { model_->remove_selected(); });
  connect(restore_defaults_button_, &QPushButton::clicked, this,
          [this] { model_->restore_defaults(); });
  connect(close_button_, &QPushButton::clicked, this, &QDialog::accept);
  connect(help_button_, &QPushButton::clicked, this, &ExcludeListDialog::display_help_message);
  connect(test_button_, &QPushButton::clicked, this, &ExcludeListDialog::onTestStringButtonClicked);
  connect(test_line_, &QLineEdit::returnPressed, this,
          &ExcludeListDialog::onTestStringButtonClicked);
  // A new expression outdates only the input line's colour, as the rows were tested against the
  // path. A changed path outdates both, and textChanged also reports changes made by code.
  connect(input_line_, &QLineEdit::textEdited, this, &ExcludeListDialog::resetInputStyle);
  connect(test_line_, &QLineEdit::textChanged, this, [this] {
    resetInputStyle();
    resetTableHighlight();
  });

  model.set_view(this);
  input_line_->setFocus();
}

// The model must still exist here; it is left without a pointer to the dialog that is going away.
ExcludeListDialog::~ExcludeListDialog() {
  model_->set_view(nullptr);
}

// Puts the cursor back in the input line each time the dialog is shown, not just after
// construction.
void ExcludeListDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  input_line_->setFocus();
}

// Both failures return before clear, so the rejected text stays in the line to be corrected; it is
// emptied only after the model has taken the expression.
void ExcludeListDialog::addStringFromLineEdit() {
  const QString text = input_line_->text();
  if (text.isEmpty())
    return;
  try {
    model_->add(qtlib::from_qstring(text));
  } catch (const core::AlreadyThereError&) {
    messages_->show_message("Expression already in the list.");
    return;
  } catch (const std::exception& e) {
    messages_->show_message(std::string("Expression is invalid: ") + e.what());
    return;
  }
  input_line_->clear();
}

void ExcludeListDialog::onTestStringButtonClicked() {
  const QString tested = test_line_->text();
  if (tested.isEmpty()) {
    resetInputStyle();
    return;
  }
  const std::string subject = qtlib::from_qstring(tested);
  // The result is kept for resetTableHighlight. The table is redrawn even when it is false, as
  // rows coloured by an earlier test may have to change.
  tested_any_ = model_->test_string(subject);
  table_->refresh();
  const QString input = input_line_->text();
  if (input.isEmpty()) {
    resetInputStyle();
    return;
  }
  bool matches = false;
  // An expression still being typed can be invalid. Here that counts as no match and raises no
  // message, unlike in addStringFromLineEdit.
  try {
    matches =
        tscommon::Regex(qtlib::from_qstring(input), tscommon::Regex::anchored).matches(subject);
  } catch (const tscommon::RegexError&) {
    resetInputStyle();
    return;
  }
  if (!matches) {
    resetInputStyle();
    return;
  }
  input_line_->setStyleSheet(QLatin1String(TESTED_STYLE));
  input_colored_ = true;
}

void ExcludeListDialog::resetInputStyle() {
  if (!input_colored_)
    return;
  // Putting back the dialog's own style sheet replaces the one that held the test colour.
  input_line_->setStyleSheet(styleSheet());
  input_colored_ = false;
}

// The model is asked to clear its rows only if the last test returned true; the redraw happens in
// either case.
void ExcludeListDialog::resetTableHighlight() {
  if (tested_any_) {
    model_->reset_rows_highlight();
    tested_any_ = false;
  }
  table_->refresh();
}

void ExcludeListDialog::display_help_message() {
  // The literals join into one string, which is the text given to tr, so changing even a single
  // space makes it a different text to translate. Doubled backslashes reach the user as single
  // ones.
  messages_->show_message(tscommon::tr(
      "These (case sensitive) regular expressions will filter out files and folders during "
      "scans.<br>Folders whose name matches one of these expressions also get <b>Excluded</b> as "
      "their default state in the Directories page.<br>Every collected file is tested twice: "
      "an expression <b>without</b> a path separator is compared with the <b>file name</b> only, "
      "an expression <b>with</b> a path separator with the file's <b>full path</b>.<br>"
      "Example: to filter the PNG files out of the folder \"My Pictures\" only:<br>"
      "<code>.*My\\sPictures[/\\\\].*\\.png</code><br><br>"
      "You can test the expressions with the \"Test string\" button after typing a made-up path "
      "in the test field:<br><code>C:\\User\\My Pictures\\test.png</code><br><br>"
      "Matching expressions are highlighted.<br>A tested path with at least one highlight would "
      "be left out of scans.<br><br>Folders and files whose name starts with a period are "
      "filtered out by default.",
      "ui"));
}

} // namespace fkqt
