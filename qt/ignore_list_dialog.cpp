/*
 * Shows the ignored pairs in a two-column table and passes button clicks on to the core model. The
 * constructor builds the widgets, attaches the table adapter to the view, and finally registers
 * the dialog with the model; the destructor takes that registration back.
 */
#include "qt/ignore_list_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "qt/list_table_view.h"
#include "qt/ui_text.h"
#include "qtlib/table.h"

namespace fkqt {

// Qt::CustomizeWindowHint turns off the default title bar hints, so just the title and the system
// menu are requested.
IgnoreListDialog::IgnoreListDialog(core::gui::IgnoreListDialog& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint),
      model_(&model) {
  setWindowTitle(trui("Ignore List"));
  resize(540, 330);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  table_view_ = new QTableView(this);
  setup_list_table_view(*table_view_);
  table_view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  layout->addWidget(table_view_);
  auto* buttons = new QHBoxLayout;
  // The page has no margins; the buttons keep the style's distance from its edges.
  buttons->setContentsMargins(style()->pixelMetric(QStyle::PM_LayoutLeftMargin), 0,
                              style()->pixelMetric(QStyle::PM_LayoutRightMargin),
                              style()->pixelMetric(QStyle::PM_LayoutBottomMargin));
  remove_selected_ = new QPushButton(trui("Remove Selected"), this);
  clear_ = new QPushButton(trui("Clear"), this);
  close_ = new QPushButton(trui("Close"), this);
  buttons->addWidget(remove_selected_);
  buttons->addWidget(clear_);
  buttons->addStretch();
  buttons->addWidget(close_);
  layout->addLayout(buttons);

  // As a member, the adapter is destroyed before the QDialog base deletes the child view that it
  // refers to.
  table_ = std::make_unique<qtlib::Table>(
      model.ignore_list_table(), model.ignore_list_table().columns(),
      std::vector<qtlib::Column>{list_column("path1", 230), list_column("path2", 230)},
      *table_view_);
  connect(remove_selected_, &QPushButton::clicked, this, [this] { model_->remove_selected(); });
  connect(clear_, &QPushButton::clicked, this, [this] { model_->clear(); });
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  // Registration comes last, so that a call from the model finds the widgets and the table already
  // built.
  model.set_view(this);
}

IgnoreListDialog::~IgnoreListDialog() {
  // The model outlives the dialog and must not keep a pointer to it.
  model_->set_view(nullptr);
}

} // namespace fkqt
