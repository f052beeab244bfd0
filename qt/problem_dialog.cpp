/*
 * Lays out a message, a table of the files that failed and two buttons, and ties the table to the
 * model's problem rows. Revealing a file is left to the model, while closing just ends the dialog.
 */
#include "qt/problem_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/gui/problem_dialog.h"
#include "qt/list_table_view.h"
#include "qt/ui_text.h"
#include "qtlib/table.h"

namespace fkqt {

ProblemDialog::ProblemDialog(core::gui::ProblemDialog& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint),
      model_(&model) {
  setWindowTitle(trui("Problems!"));
  resize(413, 323);
  auto* layout = new QVBoxLayout(this);
  auto* message = new QLabel(
      trui("There were problems processing some (or all) of the files. The cause of these "
           "problems are described in the table below. Those files were not removed from your "
           "results."),
      this);
  message->setWordWrap(true);
  layout->addWidget(message);
  table_view_ = new QTableView(this);
  setup_list_table_view(*table_view_);
  // One row at a time, since the reveal button acts on a single selected file.
  table_view_->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(table_view_);
  auto* buttons = new QHBoxLayout;
  reveal_button_ = new QPushButton(trui("Reveal Selected"), this);
  close_button_ = new QPushButton(trui("Close"), this);
  // As the default button, Close answers the Enter key.
  close_button_->setDefault(true);
  buttons->addWidget(reveal_button_);
  buttons->addStretch();
  buttons->addWidget(close_button_);
  layout->addLayout(buttons);

  // Comes after the view is set up, because it takes the view by reference.
  table_ = std::make_unique<qtlib::Table>(
      model.problem_table(), model.problem_table().columns(),
      std::vector<qtlib::Column>{list_column("path", 150), list_column("msg", 150)}, *table_view_);
  connect(reveal_button_, &QPushButton::clicked, this, [this] { model_->reveal_selected_dupe(); });
  connect(close_button_, &QPushButton::clicked, this, &QDialog::accept);
}

// Defined here because destroying the unique_ptr needs the full type of qtlib::Table, which the
// header only declares.
ProblemDialog::~ProblemDialog() = default;

} // namespace fkqt
