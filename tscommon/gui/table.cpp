/*
 * Owns the rows in one vector, where two flags mark the first row as header and the last as
 * footer. Additions clamp their position to stay between the two. The erase and clear methods
 * notify _row_removed while the rows still exist, and keep the flags and the selection in line
 * with what is left. Sorting permutes only the rows in between.
 */
#include "tscommon/gui/table.h"

#include <algorithm>

namespace tscommon::gui {

std::size_t Table::append(std::unique_ptr<Row> row) {
  // With 4 rows, the last a footer, the new row takes index 3 and the footer moves to 4.
  const std::size_t index = has_footer_ ? rows_.size() - 1 : rows_.size();
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), std::move(row));
  return index;
}

std::size_t Table::insert(std::size_t index, std::unique_ptr<Row> row) {
  if (has_header_ && index == 0)
    index = 1;
  // The footer's own index is allowed, since inserting there pushes the footer one further.
  if (has_footer_ && index >= rows_.size())
    index = rows_.size() - 1;
  index = std::min(index, rows_.size());
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), std::move(row));
  return index;
}

bool Table::remove(const Row& row) {
  const std::optional<std::size_t> index = index_of(row);
  if (!index)
    return false;
  erase(*index);
  return true;
}

void Table::erase(std::size_t first, std::size_t last) {
  last = std::min(last, rows_.size());
  // An empty or reversed range must leave here, or an empty range at the end would clear
  // has_footer_ below.
  if (first >= last)
    return;
  if (has_header_ && first == 0)
    has_header_ = false;
  if (has_footer_ && last == rows_.size())
    has_footer_ = false;
  const auto begin = rows_.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = rows_.begin() + static_cast<std::ptrdiff_t>(last);
  // Every row is announced before the first is destroyed, so the hook still finds them all in
  // place, though the header and footer flags are already updated.
  for (auto it = begin; it != end; ++it)
    _row_removed(**it);
  rows_.erase(begin, end);
  _fit_selection();
}

void Table::set_row(std::size_t index, std::unique_ptr<Row> row) {
  std::unique_ptr<Row>& slot = rows_.at(index);
  // The assignment below destroys the old row, so the hook has to run first.
  _row_removed(*slot);
  slot = std::move(row);
}

void Table::clear() {
  for (const auto& row : rows_)
    _row_removed(*row);
  rows_.clear();
  has_header_ = false;
  has_footer_ = false;
  set_selected_indexes({});
}

void Table::set_header(std::unique_ptr<Row> row) {
  // erase also announces the old header, clears has_header_ and fits the selection, so a null row
  // simply leaves the table without a header.
  if (has_header_)
    erase(0);
  if (!row)
    return;
  rows_.insert(rows_.begin(), std::move(row));
  has_header_ = true;
}

void Table::set_footer(std::unique_ptr<Row> row) {
  if (has_footer_)
    erase(rows_.size() - 1);
  if (!row)
    return;
  rows_.push_back(std::move(row));
  has_footer_ = true;
}

std::size_t Table::row_count() const {
  // Each flag is set only once its row is in the vector and cleared when that row goes, so the
  // subtraction can't wrap below zero.
  return rows_.size() - (has_header_ ? 1 : 0) - (has_footer_ ? 1 : 0);
}

std::vector<Row*> Table::rows() const {
  std::vector<Row*> out;
  out.reserve(row_count());
  const std::size_t first = has_header_ ? 1 : 0;
  for (std::size_t i = first; i < first + row_count(); ++i)
    out.push_back(rows_[i].get());
  return out;
}

std::optional<std::size_t> Table::index_of(const Row& row) const {
  const auto it = std::find_if(rows_.begin(), rows_.end(),
                               [&](const std::unique_ptr<Row>& r) { return r.get() == &row; });
  if (it == rows_.end())
    return std::nullopt;
  return static_cast<std::size_t>(it - rows_.begin());
}

Row* Table::selected_row() const {
  const std::optional<std::size_t> index = selected_index();
  // Unchecked access relies on the selection being fitted after every removal.
  return index ? rows_[*index].get() : nullptr;
}

void Table::set_selected_row(const Row& row) {
  if (std::optional<std::size_t> index = index_of(row))
    set_selected_index(*index);
}

std::vector<Row*> Table::selected_rows() const {
  std::vector<Row*> out;
  out.reserve(selected_indexes().size());
  for (std::size_t index : selected_indexes())
    out.push_back(rows_[index].get());
  return out;
}

void Table::sort_by(std::string_view column, bool desc) {
  const std::size_t first = has_header_ ? 1 : 0;
  const std::size_t count = row_count();
  // Each key is computed once rather than at every comparison: a key may be formatted text. The
  // keys travel with their positions, so that the merges read memory in order: a table of many
  // thousand rows sorts several times faster than through an index into the keys.
  struct Keyed {
    SortValue key;
    std::size_t position;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    keyed.push_back({rows_[first + i]->sort_key_for_column(column), i});
  // Descending compares the other way round rather than reversing, so equal keys keep their
  // order in both directions.
  std::stable_sort(keyed.begin(), keyed.end(), [desc](const Keyed& a, const Keyed& b) {
    return desc ? b.key < a.key : a.key < b.key;
  });
  // The rows move into a second vector, because writing them back directly would overwrite rows
  // not yet moved. Keys 3, 1, 2 sorted ascending give positions 1, 2, 0, and the rows are
  // collected in that order. Nothing moves until all keys are computed and sorted, so an exception
  // from a key leaves the table as it was.
  std::vector<std::unique_ptr<Row>> sorted;
  sorted.reserve(count);
  for (Keyed& entry : keyed)
    sorted.push_back(std::move(rows_[first + entry.position]));
  std::move(sorted.begin(), sorted.end(), rows_.begin() + static_cast<std::ptrdiff_t>(first));
}

} // namespace tscommon::gui
