/*
 * Keeps the position, width and visibility of a table's columns and carries them between the
 * preferences and the view. The vector stays in definition order, and ordered_index alone holds
 * the screen order. A visibility change reaches the view at once, while moves and resizes only
 * update the columns here. Preferences are read in restore_columns and written in save_columns, so
 * a change lasts only if save_columns runs after it.
 */
#include "tscommon/gui/columns.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tscommon::gui {

// The table is held by pointer and must outlive this object. Positions start in definition order,
// whatever indexes the given definitions carry.
Columns::Columns(Table& table, const std::vector<Column>& definitions,
                 PrefAccessInterface* prefaccess, std::string savename)
    : table_(&table), prefaccess_(prefaccess), savename_(std::move(savename)),
      columns_(definitions) {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    columns_[i].logical_index = i;
    columns_[i].ordered_index = i;
  }
}

const Column* Columns::find(std::string_view name) const {
  const auto it = std::find_if(columns_.begin(), columns_.end(),
                               [&](const Column& column) { return column.name == name; });
  return it == columns_.end() ? nullptr : &*it;
}

Column* Columns::find(std::string_view name) {
  // This overload runs on a non-const object, so the column found is not const either and the cast
  // may drop the qualifier.
  return const_cast<Column*>(std::as_const(*this).find(name));
}

// An unknown name throws here, whereas the display, visibility and width getters answer an empty
// title, true and 0 for it.
const Column& Columns::column_by_name(std::string_view name) const {
  if (const Column* column = find(name))
    return *column;
  throw std::logic_error("no column named '" + std::string(name) + "'");
}

std::string Columns::column_display(std::string_view colname) const {
  const Column* column = find(colname);
  return column ? column->display : std::string();
}

bool Columns::column_is_visible(std::string_view colname) const {
  const Column* column = find(colname);
  return column ? column->visible : true;
}

int Columns::column_width(std::string_view colname) const {
  const Column* column = find(colname);
  return column ? column->width : 0;
}

// The names come in definition order, not in screen order.
std::vector<std::string> Columns::columns_to_right(std::string_view colname) const {
  const std::size_t position = column_by_name(colname).ordered_index;
  std::vector<std::string> names;
  for (const Column& column : columns_) {
    if (column.visible && column.ordered_index > position)
      names.push_back(column.name);
  }
  return names;
}

std::vector<const Column*> Columns::ordered_columns() const {
  std::vector<const Column*> ordered;
  ordered.reserve(columns_.size());
  for (const Column& column : columns_)
    ordered.push_back(&column);
  // Should two columns share a position, the stable sort keeps them in definition order.
  std::stable_sort(ordered.begin(), ordered.end(), [](const Column* a, const Column* b) {
    return a->ordered_index < b->ordered_index;
  });
  return ordered;
}

std::vector<std::string> Columns::colnames() const {
  std::vector<std::string> names;
  for (const Column* column : ordered_columns())
    names.push_back(column->name);
  return names;
}

std::vector<std::pair<std::string, bool>> Columns::menu_items() const {
  std::vector<std::pair<std::string, bool>> items;
  for (const Column& column : columns_) {
    if (column.optional)
      items.emplace_back(column.display, column.visible);
  }
  return items;
}

// The index counts optional columns alone, in definition order, so the filter here must match the
// one in menu_items. With A mandatory and B and C optional, index 1 is C. An index past the end
// throws std::out_of_range.
bool Columns::toggle_menu_item(std::size_t index) {
  std::vector<Column*> optional_columns;
  for (Column& column : columns_) {
    if (column.optional)
      optional_columns.push_back(&column);
  }
  Column& column = *optional_columns.at(index);
  set_column_visible(column.name, !column.visible);
  return column.visible;
}

void Columns::move_column(std::string_view colname, std::size_t index) {
  std::vector<std::string> names = colnames();
  const auto it = std::find(names.begin(), names.end(), colname);
  if (it == names.end())
    return;
  std::string moved = std::move(*it);
  names.erase(it);
  // The index applies to the list without the moved column, so it is also the final position:
  // moving a to 2 in a, b, c, d gives b, c, a, d. Larger values mean the end.
  index = std::min(index, names.size());
  names.insert(names.begin() + static_cast<std::ptrdiff_t>(index), std::move(moved));
  set_column_order(names);
}

// Names without a column use up no position. Columns left out keep their old one, so positions
// stay distinct only when the list is complete, as move_column makes it.
void Columns::set_column_order(const std::vector<std::string>& names) {
  std::size_t position = 0;
  for (const std::string& name : names) {
    if (Column* column = find(name))
      column->ordered_index = position++;
  }
}

void Columns::resize_column(std::string_view colname, int width) {
  if (Column* column = find(colname))
    column->width = width;
}

void Columns::set_default_width(std::string_view colname, int width) {
  if (Column* column = find(colname))
    column->default_width = width;
}

void Columns::set_column_visible(std::string_view colname, bool visible) {
  Column* column = find(colname);
  if (!column)
    return;
  // Comes before the change, so that pending edits are saved while the column still has its old
  // visibility.
  table_->save_edits();
  column->visible = visible;
  view().set_column_visible(colname, visible);
}

void Columns::reset_to_defaults() {
  for (Column& column : columns_) {
    column.ordered_index = column.logical_index;
    // Mandatory columns get only their position back; their width stays.
    if (column.optional) {
      column.visible = column.default_visible;
      column.width = column.default_width;
    }
  }
  view().restore_columns();
}

// The column's name is part of the key, so renaming a column detaches it from its stored settings.
std::string Columns::key_for(const Column& column) const {
  return savename_ + ".Columns." + column.name;
}

void Columns::restore_columns() {
  if (columns_.empty())
    return;
  if (savename_.empty()) {
    view().restore_columns();
    return;
  }
  if (!prefaccess_)
    return;
  const std::size_t count = columns_.size();
  // Stored positions may be missing, out of range or claimed twice, so they are collected first
  // and settled together once all columns are read.
  std::vector<std::optional<std::size_t>> claims(count);
  for (Column& column : columns_) {
    // A missing entry reads as an empty map, in which every lookup fails, so the column keeps its
    // current settings.
    const Value stored = prefaccess_->get_default(key_for(column), Value(Value::Map{}));
    if (const Value* index = stored.find("index")) {
      const std::int64_t* position = index->integer();
      if (position && *position >= 0 && static_cast<std::uint64_t>(*position) < count)
        claims[column.logical_index] = static_cast<std::size_t>(*position);
    }
    if (const Value* width = stored.find("width")) {
      const std::int64_t* pixels = width->integer();
      if (pixels && *pixels >= 0 && *pixels <= std::numeric_limits<int>::max())
        column.width = static_cast<int>(*pixels);
    }
    if (const Value* visible = stored.find("visible")) {
      // A mandatory column stays visible whatever is stored.
      if (column.optional && visible->boolean())
        column.visible = *visible->boolean();
    }
  }
  apply_claimed_positions(claims);
  view().restore_columns();
}

// Gives each column a distinct position. The first column in definition order to claim a slot gets
// it, and the rest fill the gaps in their current order. If A and B both claim 1 and C claims
// nothing, A takes 1, B takes 0 and C takes 2. Claims must be below the column count, which
// restore_columns checks.
void Columns::apply_claimed_positions(const std::vector<std::optional<std::size_t>>& claims) {
  std::vector<Column*> slots(columns_.size(), nullptr);
  std::vector<Column*> unplaced;
  for (Column& column : columns_) {
    const std::optional<std::size_t>& claim = claims[column.logical_index];
    if (claim && !slots[*claim])
      slots[*claim] = &column;
    else
      unplaced.push_back(&column);
  }
  std::stable_sort(unplaced.begin(), unplaced.end(), [](const Column* a, const Column* b) {
    return a->ordered_index < b->ordered_index;
  });
  auto next = unplaced.begin();
  // There are as many empty slots as unplaced columns, since each column went to one or the other,
  // so next cannot run past the end.
  for (Column*& slot : slots) {
    if (!slot)
      slot = *next++;
  }
  for (std::size_t position = 0; position < slots.size(); ++position)
    slots[position]->ordered_index = position;
}

void Columns::save_columns() {
  if (!prefaccess_ || savename_.empty() || columns_.empty())
    return;
  for (const Column& column : columns_) {
    Value::Map settings{{"index", Value(static_cast<std::int64_t>(column.ordered_index))},
                        {"width", Value(column.width)}};
    // Stored only for optional columns, because restore_columns ignores it for the others.
    if (column.optional)
      settings.emplace("visible", Value(column.visible));
    prefaccess_->set_default(key_for(column), Value(std::move(settings)));
  }
}

} // namespace tscommon::gui
