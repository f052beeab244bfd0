/*
 * Builds a dialog with a category box and its criteria on the left and the chosen criteria on the
 * right, then gives each of these three widgets to an adapter over the matching list of the model.
 * Clicks and double clicks do not change the lists directly but call the model to add or remove.
 * Pressing OK only ends the dialog with a result for the caller to read. The model knows the
 * dialog as its view from the end of the constructor until the destructor.
 */
#include "qt/prioritize_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "qt/prioritization_list.h"
#include "qt/ui_text.h"
#include "qtlib/selectable_list.h"

namespace fkqt {

PrioritizeDialog::PrioritizeDialog(core::gui::PrioritizeDialog& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint),
      model_(&model) {
  setWindowTitle(trui("Re-Prioritize duplicates"));
  resize(700, 400);
  auto* layout = new QVBoxLayout(this);
  auto* prompt = new QLabel(
      trui("Add criteria to the right box and click OK to send the dupes that correspond the "
           "best to these criteria to their respective group's reference position. Read the "
           "help file for more information."),
      this);
  prompt->setWordWrap(true);
  layout->addWidget(prompt);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setChildrenCollapsible(false);
  auto* left = new QWidget(splitter);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  category_combobox_ = new QComboBox(left);
  criteria_view_ = new QListView(left);
  criteria_view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  leftLayout->addWidget(category_combobox_);
  leftLayout->addWidget(criteria_view_);

  auto* right = new QWidget(splitter);
  auto* rightLayout = new QHBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  auto* arrows = new QVBoxLayout;
  add_button_ = new QToolButton(right);
  add_button_->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
  add_button_->setToolTip(trui("Add"));
  remove_button_ = new QToolButton(right);
  remove_button_->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
  remove_button_->setToolTip(trui("Remove"));
  arrows->addStretch();
  arrows->addWidget(add_button_);
  arrows->addWidget(remove_button_);
  arrows->addStretch();
  rightLayout->addLayout(arrows);
  prioritization_view_ = new QListView(right);
  prioritization_view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  prioritization_view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  prioritization_view_->setDragEnabled(true);
  prioritization_view_->setAcceptDrops(true);
  prioritization_view_->setDropIndicatorShown(true);
  // InternalMove makes the view take drops only from itself, so rows can be re-ordered here but
  // not dragged in from the criteria list.
  prioritization_view_->setDragDropMode(QAbstractItemView::InternalMove);
  prioritization_view_->setDefaultDropAction(Qt::MoveAction);
  rightLayout->addWidget(prioritization_view_);
  splitter->addWidget(left);
  splitter->addWidget(right);
  layout->addWidget(splitter, 1);

  button_box_ = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok, this);
  layout->addWidget(button_box_);

  // The adapters take references to the views, so the widgets have to exist by now.
  category_list_ =
      std::make_unique<qtlib::ComboboxModel>(model.category_list(), *category_combobox_);
  criteria_list_ = std::make_unique<qtlib::ListviewModel>(model.criteria_list(), *criteria_view_);
  prioritization_list_ =
      std::make_unique<PrioritizationList>(model.prioritization_list(), *prioritization_view_);

  const auto add = [this] { model_->add_selected(); };
  const auto remove = [this] { model_->remove_selected(); };
  connect(add_button_, &QToolButton::clicked, this, add);
  connect(criteria_view_, &QListView::doubleClicked, this, add);
  connect(remove_button_, &QToolButton::clicked, this, remove);
  connect(prioritization_view_, &QListView::doubleClicked, this, remove);
  connect(button_box_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(button_box_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Registered last, so that a call from the model finds the widgets and adapters in place.
  model.set_view(this);
}

PrioritizeDialog::~PrioritizeDialog() {
  // The model outlives the dialog and would otherwise keep a pointer to a destroyed view. The
  // adapters go next, as members, while the widgets they refer to still live: Qt deletes those
  // children later, in the base class destructor.
  model_->set_view(nullptr);
}

} // namespace fkqt
