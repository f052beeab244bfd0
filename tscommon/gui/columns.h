#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tscommon/gui/column.h"
#include "tscommon/gui/gui_object.h"
#include "tscommon/gui/pref_access.h"
#include "tscommon/gui/table.h"

namespace tscommon::gui {

// What a column set's view provides (a table's header).
class ColumnsView {
public:
  virtual ~ColumnsView() = default;
  // Bring the title, order, width and visibility of every column on screen in line with the model.
  virtual void restore_columns() {}
  virtual void set_column_visible(std::string_view /*colname*/, bool /*visible*/) {}
};

// The columns of one table: their order on screen, widths and visibility, which of them the user
// may hide, and how these settings are saved to the user's preferences and restored.
//
// Each column is stored under the key "<savename>.Columns.<column name>" as a map of "index" (its
// position on screen), "width" and, for optional columns only, "visible". A stored value that is
// not what it should be is ignored, value by value; see restore_columns().
class Columns : public GUIObject<ColumnsView> {
public:
  // Copies `definitions`, giving each its position as logical and on-screen index. Without a
  // `prefaccess` or with an empty `savename`, the settings are neither saved nor restored. The
  // table and the preference access must outlive the column set.
  Columns(Table& table, const std::vector<Column>& definitions,
          PrefAccessInterface* prefaccess = nullptr, std::string savename = {});

  Table& table() const { return *table_; }
  PrefAccessInterface* prefaccess() const { return prefaccess_; }
  const std::string& savename() const { return savename_; }
  // In logical order.
  const std::vector<Column>& column_list() const { return columns_; }

  std::size_t columns_count() const { return columns_.size(); }
  // The column at that logical index; std::out_of_range past the end.
  const Column& column_by_index(std::size_t index) const { return columns_.at(index); }
  // An unknown name is a programming error (std::logic_error).
  const Column& column_by_name(std::string_view name) const;
  // For an unknown name: "", true and 0.
  std::string column_display(std::string_view colname) const;
  bool column_is_visible(std::string_view colname) const;
  int column_width(std::string_view colname) const;
  // The visible columns placed right of `colname` on screen, in logical order; an unknown name
  // is a programming error (std::logic_error).
  std::vector<std::string> columns_to_right(std::string_view colname) const;
  // The columns sorted by their position on screen, and their names.
  std::vector<const Column*> ordered_columns() const;
  std::vector<std::string> colnames() const;

  // (title, visible) of each optional column, in logical order: the column menu.
  std::vector<std::pair<std::string, bool>> menu_items() const;
  // Shows or hides the optional column at that position of menu_items(); answers its new
  // visibility. std::out_of_range past the end.
  bool toggle_menu_item(std::size_t index);

  // The setters ignore names that are not in the set.
  // Moves the column to `index` on screen (to the end when past it).
  void move_column(std::string_view colname, std::size_t index);
  // The names, in the order given, take the positions 0, 1, 2... Callers pass every name.
  void set_column_order(const std::vector<std::string>& colnames);
  void resize_column(std::string_view colname, int width);
  void set_default_width(std::string_view colname, int width);
  // Saves the table's pending edits first, then tells the view.
  void set_column_visible(std::string_view colname, bool visible);
  // Logical order, and every optional column back to its default visibility and width.
  void reset_to_defaults();

  // Reads each column's stored settings, then has the view restore the columns. A stored value
  // that is not a map, a position that is not a whole number within the set or that an earlier
  // column already took, a width that is not a whole number of at least 0, a visibility that is
  // not a boolean or that belongs to a mandatory column: each is ignored and the column keeps
  // what it had; columns without a usable position fill the free positions in their current
  // order. Without a savename the view restores the columns from the model alone.
  void restore_columns();
  // Writes each column's settings (needs a preference access and a savename).
  void save_columns();

protected:
  void _view_updated() override { restore_columns(); }

private:
  Column* find(std::string_view name);
  const Column* find(std::string_view name) const;
  std::string key_for(const Column& column) const;
  // Places each column claiming a position there; the others fill the free positions.
  void apply_claimed_positions(const std::vector<std::optional<std::size_t>>& claims);

  Table* table_;
  PrefAccessInterface* prefaccess_;
  std::string savename_;
  std::vector<Column> columns_;
};

} // namespace tscommon::gui
