/*
 * Shows a toolkit-neutral table in a Qt table view by answering Qt's calls from the model's rows
 * and columns, holding no cell data itself. Cell reads and edits pass has_cell and then a virtual
 * hook (_getData, _getFlags, _setData) that gets the row and the column. Selection runs both ways:
 * update_selection writes the model's rows to the view, viewSelectionChanged sends the view's rows
 * back, and equal rows end the exchange. The constructor's order matters, because binding to the
 * model refreshes at once.
 */
#include "qtlib/table.h"

#include <algorithm>
#include <cstddef>

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QTableView>

#include "qtlib/text_conversion.h"

namespace qtlib {

Table::Table(tscommon::gui::GUITable& model, tscommon::gui::Columns& columns,
             const std::vector<Column>& column_specs, QTableView& view, QObject* parent)
    : QAbstractTableModel(parent), model_(&model), column_model_(&columns), view_(&view) {
  // The view needs this model before binding, since the refresh that set_view brings uses the
  // view's selection model. The selection signal is connected last, on the selection model that
  // setModel created, so nothing is reported back during set-up.
  view_->setModel(this);
  model_->set_view(this);
  columns_ = std::make_unique<Columns>(*column_model_, column_specs, *view_->horizontalHeader());
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &Table::viewSelectionChanged);
}

Table::~Table() {
  // The model outlives the adapter and must not call a view that is gone.
  model_->set_view(nullptr);
}

int Table::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(model_->size());
}

int Table::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(column_model_->columns_count());
}

// data, flags and setData ask this before they fetch a row or column, so an index out of range
// gets an empty answer or a refusal.
bool Table::has_cell(const QModelIndex& index) const {
  // A view may still hold an index from before the last reset.
  return index.isValid() && index.row() < rowCount() && index.column() < columnCount();
}

Qt::Alignment Table::alignment(int section) const {
  // The header adapter comes after the first refresh, which the model asks for while binding.
  return columns_ ? columns_->spec(static_cast<std::size_t>(section)).alignment
                  : Column().alignment;
}

QVariant Table::data(const QModelIndex& index, int role) const {
  if (!has_cell(index))
    return {};
  return _getData((*model_)[static_cast<std::size_t>(index.row())],
                  column_model_->column_by_index(static_cast<std::size_t>(index.column())), role);
}

QVariant Table::_getData(tscommon::gui::Row& row, const tscommon::gui::Column& column,
                         int role) const {
  switch (role) {
  case Qt::DisplayRole:
  case Qt::EditRole:
    return to_qstring(row.get_cell_value(column.name));
  case Qt::TextAlignmentRole:
    return QVariant::fromValue(alignment(static_cast<int>(column.logical_index)));
  default:
    return {};
  }
}

Qt::ItemFlags Table::flags(const QModelIndex& index) const {
  if (!has_cell(index))
    return INVALID_INDEX_FLAGS;
  return _getFlags((*model_)[static_cast<std::size_t>(index.row())],
                   column_model_->column_by_index(static_cast<std::size_t>(index.column())));
}

Qt::ItemFlags Table::_getFlags(tscommon::gui::Row& row, const tscommon::gui::Column& column) const {
  Qt::ItemFlags item_flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (row.can_edit_cell(column.name))
    item_flags |= Qt::ItemIsEditable;
  return item_flags;
}

bool Table::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!has_cell(index))
    return false;
  const bool taken = _setData(
      (*model_)[static_cast<std::size_t>(index.row())],
      column_model_->column_by_index(static_cast<std::size_t>(index.column())), value, role);
  // Emitted only for a value that was taken, so a refused edit announces no change.
  if (taken)
    emit dataChanged(index, index, {role});
  return taken;
}

bool Table::_setData(tscommon::gui::Row& row, const tscommon::gui::Column& column,
                     const QVariant& value, int role) {
  if (role != Qt::EditRole)
    return false;
  // A read-only column refuses, and the editor then shows the value it had.
  return row.set_cell_value(column.name, from_qstring(value.toString()));
}

QVariant Table::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
    return {};
  switch (role) {
  case Qt::DisplayRole:
    return to_qstring(column_model_->column_by_index(static_cast<std::size_t>(section)).display);
  case Qt::TextAlignmentRole:
    return QVariant::fromValue(alignment(section));
  default:
    return {};
  }
}

void Table::sort(int column, Qt::SortOrder order) {
  // A view without a sort indicator asks for column -1.
  if (column < 0 || column >= columnCount())
    return;
  model_->sort_by(column_model_->column_by_index(static_cast<std::size_t>(column)).name,
                  order == Qt::DescendingOrder);
}

bool Table::submit() {
  model_->save_edits();
  return true;
}

void Table::revert() {
  model_->cancel_edits();
}

// No rows are kept here, so the reset has an empty body; it makes the view drop its indexes and
// its selection, which is then set again.
void Table::refresh() {
  beginResetModel();
  endResetModel();
  update_selection();
}

void Table::update_selection() {
  const std::vector<std::size_t>& indexes = model_->selected_indexes();
  const int last_column = columnCount() - 1;
  // Consecutive rows go in one range: a table of many thousand rows may be selected whole.
  QItemSelection selection;
  // Rows 2, 3, 4, 7 give two ranges: last runs from 0 to 2, selecting rows 2 to 4, then i becomes
  // 3 and row 7 stands alone.
  for (std::size_t i = 0; i < indexes.size();) {
    std::size_t last = i;
    while (last + 1 < indexes.size() && indexes[last + 1] == indexes[last] + 1)
      ++last;
    selection.select(index(static_cast<int>(indexes[i]), 0),
                     index(static_cast<int>(indexes[last]), last_column));
    i = last + 1;
  }
  QItemSelectionModel* selection_model = view_->selectionModel();
  // Replaces the old selection in one step. viewSelectionChanged then finds the rows the model
  // already has and sends nothing back.
  selection_model->select(selection, QItemSelectionModel::ClearAndSelect);
  if (indexes.empty())
    return;
  const QModelIndex first = index(static_cast<int>(indexes.front()), 0);
  // NoUpdate keeps the whole rows selected while one cell becomes current.
  selection_model->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
  view_->scrollTo(first);
}

void Table::show_selected_row() {
  if (const auto selected = model_->selected_index())
    view_->scrollTo(index(static_cast<int>(*selected), 0));
}

void Table::start_editing() {
  const auto selected = model_->selected_index();
  if (!selected)
    return;
  const QHeaderView* header = view_->horizontalHeader();
  // Goes by screen position, not column number: if column 2 was moved to the front, it is tried
  // first.
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    if (header->isSectionHidden(logical))
      continue;
    const QModelIndex cell = index(static_cast<int>(*selected), logical);
    if (flags(cell) & Qt::ItemIsEditable) {
      view_->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
      view_->edit(cell);
      return;
    }
  }
}

void Table::stop_editing() {
  // Done through the delegate's own signals rather than by moving the focus alone: a window that
  // is not active gets no focus change, and the edit would stay open.
  const QModelIndex current = view_->currentIndex();
  QWidget* editor = view_->indexWidget(current);
  if (editor && !view_->isPersistentEditorOpen(current)) {
    QAbstractItemDelegate* delegate = view_->itemDelegateForIndex(current);
    // Committing comes first, while the editor still holds its value, which reaches setData
    // through the view. NoHint then closes without calling submit() or revert() and without
    // opening a neighbouring cell.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
  view_->setFocus();
}

void Table::viewSelectionChanged() {
  std::vector<std::size_t> rows;
  for (const QItemSelectionRange& range : view_->selectionModel()->selection()) {
    // A single selected cell counts for its whole row. Separate ranges over columns 0 and 2 of row
    // 3 give row 3 twice; sorting brings repeats together for unique and puts the rows in
    // ascending order for the comparison.
    for (int row = range.top(); row <= range.bottom(); ++row)
      rows.push_back(static_cast<std::size_t>(row));
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  if (rows != model_->selected_indexes())
    model_->select(std::move(rows));
}

} // namespace qtlib
