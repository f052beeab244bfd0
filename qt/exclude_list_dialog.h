#pragma once

#include <memory>

#include <QDialog>

#include "core/gui/exclude_list_dialog.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace core {
class FennikinView;
}

namespace qtlib {
class ClearableEdit;
}

namespace fkqt {

class ExcludeListTable;
class Preferences;

// The exclusion filters page: adding, editing, enabling and removing expressions, and trying them
// on a path typed in the test field. Its messages go through the application's show_message.
// Close accepts the dialog, which takes its tab away.
class ExcludeListDialog : public QDialog, public core::gui::ExcludeListDialogView {
  Q_OBJECT

public:
  // Becomes the view of `model`. The model and `messages` (the controller) must outlive the
  // dialog; the table's font size comes from `prefs`.
  ExcludeListDialog(core::gui::ExcludeListDialogCore& model, core::FennikinView& messages,
                    const Preferences& prefs, QWidget* parent = nullptr);
  ~ExcludeListDialog() override;

  void show() override { QDialog::show(); }

  // Adds the input field's expression; an invalid or duplicate one is reported and stays in the
  // field for correction.
  void addStringFromLineEdit();
  // Highlights the expressions that match the start of the test field's text, and colours the
  // input field when its own expression does.
  void onTestStringButtonClicked();
  void display_help_message();

  QLineEdit& inputLine() const { return *input_line_; }
  qtlib::ClearableEdit& testLine() const { return *test_line_; }
  QTableView& tableView() const { return *table_view_; }
  QPushButton& addButton() const { return *add_button_; }
  QPushButton& removeButton() const { return *remove_button_; }
  QPushButton& restoreDefaultsButton() const { return *restore_defaults_button_; }
  QPushButton& helpButton() const { return *help_button_; }
  QPushButton& closeButton() const { return *close_button_; }
  QPushButton& testButton() const { return *test_button_; }
  bool inputColored() const { return input_colored_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void resetInputStyle();
  void resetTableHighlight();

  core::gui::ExcludeListDialogCore* model_;
  core::FennikinView* messages_;
  QLineEdit* input_line_;
  qtlib::ClearableEdit* test_line_;
  QTableView* table_view_;
  QPushButton* add_button_;
  QPushButton* remove_button_;
  QPushButton* restore_defaults_button_;
  QPushButton* help_button_;
  QPushButton* close_button_;
  QPushButton* test_button_;
  std::unique_ptr<ExcludeListTable> table_;
  // Whether the last test highlighted at least one row.
  bool tested_any_ = false;
  bool input_colored_ = false;
};

} // namespace fkqt
