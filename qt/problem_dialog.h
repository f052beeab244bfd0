#pragma once

#include <memory>

#include <QDialog>

class QPushButton;
class QTableView;

namespace core::gui {
class ProblemDialog;
}

namespace qtlib {
class Table;
}

namespace fkqt {

// The files that the last copy, move or delete failed on, with the reasons; shown not modal.
class ProblemDialog : public QDialog {
  Q_OBJECT

public:
  // The model must outlive the dialog.
  ProblemDialog(core::gui::ProblemDialog& model, QWidget* parent = nullptr);
  ~ProblemDialog() override;

  QTableView& tableView() const { return *table_view_; }
  QPushButton& revealButton() const { return *reveal_button_; }
  QPushButton& closeButton() const { return *close_button_; }

private:
  core::gui::ProblemDialog* model_;
  QTableView* table_view_;
  QPushButton* reveal_button_;
  QPushButton* close_button_;
  std::unique_ptr<qtlib::Table> table_;
};

} // namespace fkqt
