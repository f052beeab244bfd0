/*
 * Carries items and selection between a toolkit-neutral list and a combo box or list view. Items
 * are read from the model on demand, so a refresh is an empty reset followed by showing the
 * selection again. Widget changes reach the model through a slot that drops reports made during
 * the reset and selections the model already has, which ends the loop.
 */
#include "qtlib/selectable_list.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include <QComboBox>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QListView>

#include "qtlib/text_conversion.h"

namespace qtlib {

SelectableList::SelectableList(tscommon::gui::GUISelectableList& model, QObject* parent)
    : QAbstractListModel(parent), model_(&model) {}

SelectableList::~SelectableList() {
  // The model outlives this adapter and would otherwise keep a pointer to a destroyed view.
  model_->set_view(nullptr);
}

int SelectableList::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(model_->size());
}

QVariant SelectableList::data(const QModelIndex& index, int role) const {
  // A view may still hold an index from before the last reset.
  if (!index.isValid() || index.row() >= rowCount())
    return {};
  if (role != Qt::DisplayRole && role != Qt::EditRole)
    return {};
  return to_qstring((*model_)[static_cast<std::size_t>(index.row())]);
}

void SelectableList::refresh() {
  updating_ = true;
  beginResetModel();
  endResetModel();
  updating_ = false;
  // Runs with the flag down: signals caused from here are stopped by the comparison in the slots,
  // not by updating().
  _updateWidgetSelection();
}

ComboboxModel::ComboboxModel(tscommon::gui::GUISelectableList& model, QComboBox& view,
                             QObject* parent)
    : SelectableList(model, parent), view_(&view) {
  // Connected after setModel, so the first item the combo box picks by itself is not reported;
  // bound last, since binding refreshes through view_.
  view_->setModel(this);
  connect(view_, &QComboBox::currentIndexChanged, this, &ComboboxModel::currentIndexChanged);
  SelectableList::model().set_view(this);
}

void ComboboxModel::_updateWidgetSelection() {
  if (const auto selected = model().selected_index())
    view_->setCurrentIndex(static_cast<int>(*selected));
}

void ComboboxModel::currentIndexChanged(int index) {
  // A combo box that has just been reset points at its first item, which the model never chose.
  if (updating() || index < 0)
    return;
  if (model().selected_index() != static_cast<std::size_t>(index))
    model().select(static_cast<std::size_t>(index));
}

ListviewModel::ListviewModel(tscommon::gui::GUISelectableList& model, QListView& view,
                             QObject* parent)
    : SelectableList(model, parent), view_(&view) {
  view_->setModel(this);
  // setModel replaces the selection model, so it must be fetched afterwards.
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &ListviewModel::selectionChanged);
  SelectableList::model().set_view(this);
}

void ListviewModel::_updateWidgetSelection() {
  const std::vector<std::size_t>& indexes = model().selected_indexes();
  QItemSelection selection;
  for (const std::size_t row : indexes) {
    const QModelIndex item = index(static_cast<int>(row));
    selection.select(item, item);
  }
  QItemSelectionModel* selection_model = view_->selectionModel();
  selection_model->select(selection, QItemSelectionModel::ClearAndSelect);
  if (indexes.empty())
    return;
  const QModelIndex first = index(static_cast<int>(indexes.front()));
  // NoUpdate moves the current item without touching the selection just set.
  selection_model->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
  view_->scrollTo(first);
}

void ListviewModel::selectionChanged() {
  if (updating())
    return;
  std::vector<std::size_t> rows;
  for (const QModelIndex& item : view_->selectionModel()->selectedRows())
    rows.push_back(static_cast<std::size_t>(item.row()));
  // Selection order need not be row order: rows picked as 4, 1 must compare equal to 1, 4.
  std::sort(rows.begin(), rows.end());
  if (rows != model().selected_indexes())
    model().select(std::move(rows));
}

} // namespace qtlib
