/*
 * Keeps the rows, the selection, the last sort and the single edited row in step with one another
 * and with the view. Adding, cancelling and deleting first have the view stop editing, because
 * that hands typed text to the row and may itself commit the edit, so edited_ is tested
 * afterwards.
 */
#include "tscommon/gui/gui_table.h"

#include <stdexcept>
#include <string>

namespace tscommon::gui {

void GUITable::refresh(bool refresh_view) {
  cancel_edits();
  // Read after the edit is left, since cancelling may remove a row, and before clear() empties the
  // table.
  const std::vector<std::size_t> previous_selection = selected_indexes();
  clear();
  _fill();
  // The inner sort tells nobody: the selection is restored right after.
  if (sort_descriptor_)
    Table::sort_by(sort_descriptor_->column, sort_descriptor_->desc);
  _restore_selection(previous_selection);
  if (refresh_view)
    view().refresh();
}

void GUITable::sort_by(std::string_view column, bool desc) {
  Table::sort_by(column, desc);
  // Recorded once the sort has returned, so a sort that throws leaves refresh() the earlier
  // descriptor.
  sort_descriptor_ = SortDescriptor{std::string(column), desc};
  _update_selection();
  view().refresh();
}

void GUITable::add() {
  view().stop_editing();
  if (edited_)
    save_edits();
  auto [row, index] = _do_add();
  // Read before the move below leaves the unique_ptr null.
  Row* added = row.get();
  // The index where the row went, which the header and footer rules may have moved.
  select(insert(index, std::move(row)));
  view().refresh();
  edited_ = added;
  view().start_editing();
}

void GUITable::cancel_edits() {
  if (!edited_)
    return;
  view().stop_editing();
  // Stopping may have had the view commit the edit.
  if (!edited_)
    return;
  if (_is_edited_new()) {
    const std::vector<std::size_t> previous_selection = selected_indexes();
    remove(*edited_);
    _restore_selection(previous_selection);
    _update_selection();
  } else {
    edited_->load();
  }
  edited_ = nullptr;
  view().refresh();
}

void GUITable::save_edits() {
  if (!edited_)
    return;
  Row* row = edited_;
  // Cleared before save(), so that a refresh or cancel_edits() reached from there finds no edit to
  // undo.
  edited_ = nullptr;
  row->save();
}

void GUITable::delete_() {
  view().stop_editing();
  if (edited_) {
    cancel_edits();
    return;
  }
  if (!empty())
    _do_delete();
}

bool GUITable::can_edit_cell(std::string_view column, std::size_t row_index) const {
  return (*this)[row_index].can_edit_cell(column);
}

std::pair<std::unique_ptr<Row>, std::size_t> GUITable::_do_add() {
  throw std::logic_error("this table cannot add rows");
}

// With three rows, nothing selected and no previous selection, row 2 is selected.
void GUITable::_restore_selection(const std::vector<std::size_t>& previous_selection) {
  if (!selected_indexes().empty())
    return;
  if (!previous_selection.empty())
    select(previous_selection);
  else if (!empty())
    select(size() - 1);
}

void GUITable::_row_removed(const Row& row) {
  if (&row == edited_)
    edited_ = nullptr;
}

} // namespace tscommon::gui
