/*
 * Answers the public cell queries and edits of a row from the virtual hooks that a row class
 * overrides, where an absent result passes the question on to the next source.
 */
#include "tscommon/gui/row.h"

namespace tscommon::gui {

bool Row::can_edit_cell(std::string_view column) const {
  if (!can_edit())
    return false;
  if (!_get_value(column))
    return false;
  if (std::optional<bool> declared = _can_edit_column(column))
    return *declared;
  return _is_writable(column);
}

std::string Row::get_cell_value(std::string_view column) const {
  return _get_value(column).value_or(std::string());
}

bool Row::set_cell_value(std::string_view column, std::string value) {
  // Only the setter counts here, not can_edit_cell, so code can write a cell that the user may not
  // edit.
  if (!_is_writable(column))
    return false;
  _set_value(column, std::move(value));
  return true;
}

SortValue Row::sort_key_for_column(std::string_view column) const {
  if (std::optional<SortValue> value = _get_sort_value(column))
    return std::move(*value);
  if (std::optional<std::string> text = _get_value(column))
    return SortValue(std::move(*text));
  return SortValue();
}

} // namespace tscommon::gui
