#pragma once

#include <memory>

#include <QDialog>

#include "core/gui/ignore_list_dialog.h"

class QPushButton;
class QTableView;

namespace qtlib {
class Table;
}

namespace fkqt {

// The ignore list page: the ignored pairs, and removing some or all of them. Close accepts the
// dialog, which takes its tab away.
class IgnoreListDialog : public QDialog, public core::gui::IgnoreListDialogView {
  Q_OBJECT

public:
  // Becomes the view of `model`, which must outlive the dialog.
  IgnoreListDialog(core::gui::IgnoreListDialog& model, QWidget* parent = nullptr);
  ~IgnoreListDialog() override;

  void show() override { QDialog::show(); }

  QTableView& tableView() const { return *table_view_; }
  QPushButton& removeSelectedButton() const { return *remove_selected_; }
  QPushButton& clearButton() const { return *clear_; }
  QPushButton& closeButton() const { return *close_; }

private:
  core::gui::IgnoreListDialog* model_;
  QTableView* table_view_;
  QPushButton* remove_selected_;
  QPushButton* clear_;
  QPushButton* close_;
  std::unique_ptr<qtlib::Table> table_;
};

} // namespace fkqt
