/*
 * Supplies the cell texts of one file and hands marks and renames on to the coordinator and the
 * table. Reads pick the plain or the delta record by the table's current mode, while a typed name
 * waits in the row until save(). Only load() drops the kept records, so it must run before changed
 * file or group data can show.
 */
#include "core/gui/dupe_row.h"

#include <utility>

#include "core/app/fennikin.h"
#include "core/gui/result_table.h"
#include "core/text/text.h"

namespace core::gui {

DupeRow::DupeRow(ResultTable& table, GroupPtr group, FilePtr dupe)
    : Row(table), group_(std::move(group)), dupe_(std::move(dupe)) {}

ResultTable& DupeRow::result_table() const {
  return static_cast<ResultTable&>(table());
}

const DisplayInfo& DupeRow::data() const {
  if (!data_)
    data_ = result_table().fennikin().get_display_info(dupe_, group_, /*delta=*/false);
  return *data_;
}

const DisplayInfo& DupeRow::data_delta() const {
  if (!data_delta_)
    data_delta_ = result_table().fennikin().get_display_info(dupe_, group_, /*delta=*/true);
  return *data_delta_;
}

bool DupeRow::markable() const {
  return result_table().fennikin().results().is_markable(dupe_);
}

bool DupeRow::marked() const {
  return result_table().fennikin().results().is_marked(dupe_);
}

void DupeRow::set_marked(bool marked) {
  result_table().fennikin().mark_dupe(dupe_, marked);
}

bool DupeRow::is_cell_delta(std::string_view column) const {
  // Tested before the kept set, so switching delta values takes effect without a reload.
  if (!result_table().delta_values() || isref())
    return false;
  if (!delta_cells_) {
    const auto& delta_columns = result_table().DELTA_COLUMNS();
    // The table's own delta columns count whatever their text; the loop adds the others. "Song"
    // against "song" adds nothing, "Song" against "Tune" does, and so does a key the reference
    // lacks. Plain records are compared on both sides.
    std::set<std::string, std::less<>> cells(delta_columns.begin(), delta_columns.end());
    const DisplayInfo reference =
        result_table().fennikin().get_display_info(group_->ref(), group_, /*delta=*/false);
    for (const auto& [key, text] : data()) {
      const auto it = reference.find(key);
      if (it == reference.end() || to_lower(text) != to_lower(it->second))
        cells.insert(key);
    }
    delta_cells_ = std::move(cells);
  }
  return delta_cells_->contains(column);
}

void DupeRow::load() {
  data_.reset();
  data_delta_.reset();
  delta_cells_.reset();
  typed_name_.reset();
}

void DupeRow::save() {
  if (!typed_name_)
    return;
  // Taken out and cleared before the rename, so the pending edit is gone whether or not the rename
  // succeeds.
  const std::string name = std::move(*typed_name_);
  typed_name_.reset();
  if (name != dupe_->name())
    result_table().rename_selected(name);
}

std::optional<std::string> DupeRow::_get_value(std::string_view column) const {
  if (column == "name" && typed_name_)
    return typed_name_;
  const DisplayInfo& record = result_table().delta_values() ? data_delta() : data();
  const auto it = record.find(std::string(column));
  if (it == record.end())
    return std::nullopt;
  return it->second;
}

void DupeRow::_set_value(std::string_view /*column*/, std::string value) {
  typed_name_ = std::move(value);
}

} // namespace core::gui
