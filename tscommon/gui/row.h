#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tscommon/sort_value.h"

namespace tscommon::gui {

class Table;

// One row of a Table: a formatted text per column, shown to the user, and where sorting needs
// another value (a number, a date), an unformatted value for that column. A row class decides how
// it stores them and may compute them only when first asked, so that a large table formats only
// the rows that are shown.
class Row {
public:
  explicit Row(Table& table) : table_(&table) {}
  virtual ~Row() = default;
  Row(const Row&) = delete;
  Row& operator=(const Row&) = delete;

  Table& table() const { return *table_; }

  // Reads the row's values from the application's data.
  virtual void load() = 0;
  // Writes the user's edits back to the application's data; rows with writable cells override it.
  virtual void save() {}
  // Whether the row may be edited at all.
  virtual bool can_edit() const { return true; }
  // Editable when the row can be edited, has a value for the column, and the column is writable,
  // unless the row says otherwise for that column (_can_edit_column).
  bool can_edit_cell(std::string_view column) const;

  // The formatted value; "" when the row has none for the column.
  std::string get_cell_value(std::string_view column) const;
  // Writes through the column's setter; answers false, changing nothing, for a read-only column.
  bool set_cell_value(std::string_view column, std::string value);
  // The unformatted value where the row has one, else the formatted one; absent when neither.
  SortValue sort_key_for_column(std::string_view column) const;

protected:
  // The formatted value of the column, or absent when the row has none.
  virtual std::optional<std::string> _get_value(std::string_view column) const = 0;
  // The unformatted value that sorting uses, or absent when the formatted value serves.
  virtual std::optional<SortValue> _get_sort_value(std::string_view /*column*/) const {
    return std::nullopt;
  }
  // Whether the column has a setter.
  virtual bool _is_writable(std::string_view /*column*/) const { return false; }
  // The setter; called only for writable columns.
  virtual void _set_value(std::string_view /*column*/, std::string /*value*/) {}
  // An editability declared for one column, which then decides instead of _is_writable.
  virtual std::optional<bool> _can_edit_column(std::string_view /*column*/) const {
    return std::nullopt;
  }

private:
  Table* table_;
};

} // namespace tscommon::gui
