#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tscommon/gui/row.h"
#include "tscommon/gui/selectable.h"

namespace tscommon::gui {

// A sort asked for by the user: a column name and a direction.
struct SortDescriptor {
  std::string column;
  bool desc = false;
  friend bool operator==(const SortDescriptor&, const SortDescriptor&) = default;
};

// A selectable sequence of rows, which it owns, with an optional fixed first row (header) and
// fixed last row (footer). Indexes, the length and deletion count every row, header and footer
// included.
class Table : public Selectable {
public:
  Table() = default;
  ~Table() override = default;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  std::size_t size() const override { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  // std::out_of_range past the end.
  Row& operator[](std::size_t index) const { return *rows_.at(index); }
  void reserve(std::size_t count) { rows_.reserve(count); }

  // Adds the row before the footer, if any, else at the end; answers where it went.
  std::size_t append(std::unique_ptr<Row> row);
  // Adds the row at `index`, never before the header nor after the footer; answers where it went.
  std::size_t insert(std::size_t index, std::unique_ptr<Row> row);
  // Removes the row (compared by identity); answers false when it is not in the table.
  bool remove(const Row& row);
  // Removes the rows from `first` up to, not including, `last` (clamped to the length). A header
  // or footer among them becomes absent; the selection is fitted to the new length.
  void erase(std::size_t first, std::size_t last);
  void erase(std::size_t index) { erase(index, index + 1); }
  // Replaces the row at `index`; header, footer and selection stay as they are.
  void set_row(std::size_t index, std::unique_ptr<Row> row);
  // Removes every row; no header, no footer, no selection.
  void clear();

  Row* header() const { return has_header_ ? rows_.front().get() : nullptr; }
  Row* footer() const { return has_footer_ ? rows_.back().get() : nullptr; }
  // Removes the current header, if any, then puts `row`, if not null, in front.
  void set_header(std::unique_ptr<Row> row);
  // Removes the current footer, if any, then puts `row`, if not null, at the end.
  void set_footer(std::unique_ptr<Row> row);

  // The number of rows without header and footer.
  std::size_t row_count() const;
  // The rows without header and footer.
  std::vector<Row*> rows() const;
  std::optional<std::size_t> index_of(const Row& row) const;

  // The row at the first selected index, or null.
  Row* selected_row() const;
  // Selects the row's index by assignment (no _update_selection); a row that is not in the table
  // leaves the selection as it is.
  void set_selected_row(const Row& row);
  // The rows at the selected indexes, in index order.
  std::vector<Row*> selected_rows() const;

  // Sorts the rows between header and footer by sort_key_for_column(column), ascending or
  // descending. Stable in both directions: rows with equal keys keep their order.
  virtual void sort_by(std::string_view column, bool desc = false);
  // Hands pending edits to the application; a plain table has none.
  virtual void save_edits() {}

protected:
  // Called for each row about to leave the table, before it is destroyed.
  virtual void _row_removed(const Row& /*row*/) {}

private:
  std::vector<std::unique_ptr<Row>> rows_;
  bool has_header_ = false;
  bool has_footer_ = false;
};

} // namespace tscommon::gui
