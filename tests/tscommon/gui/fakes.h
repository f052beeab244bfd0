#pragma once

// Fakes shared by the GUI model tests: a log of view callbacks and a row with a name and a size.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tscommon/gui/row.h"

namespace gui_testing {

// The callbacks a fake view received, in order.
struct CallLog {
  std::vector<std::string> calls;

  void add(std::string call) { calls.push_back(std::move(call)); }
  // The calls so far, forgetting them.
  std::vector<std::string> take() { return std::exchange(calls, {}); }
};

// A row showing "name" (writable) and "size" (formatted "N KB", sorted by its number). It counts
// how often it formats a value, loads and saves.
class TestRow : public tscommon::gui::Row {
public:
  TestRow(tscommon::gui::Table& table, std::string row_name,
          std::optional<int> row_size = std::nullopt)
      : Row(table), name(std::move(row_name)), size(row_size) {}

  void load() override { ++loads; }
  void save() override {
    ++saves;
    if (on_save)
      on_save();
  }

  std::string name;
  std::optional<int> size;
  int loads = 0;
  int saves = 0;
  mutable int formats = 0;
  std::function<void()> on_save;

protected:
  std::optional<std::string> _get_value(std::string_view column) const override {
    ++formats;
    if (column == "name")
      return name;
    if (column == "size" && size)
      return std::to_string(*size) + " KB";
    return std::nullopt;
  }
  std::optional<tscommon::SortValue> _get_sort_value(std::string_view column) const override {
    if (column == "size" && size)
      return tscommon::SortValue(*size);
    return std::nullopt;
  }
  bool _is_writable(std::string_view column) const override { return column == "name"; }
  void _set_value(std::string_view /*column*/, std::string value) override {
    name = std::move(value);
  }
};

// The names of the rows of a table, in order.
template <class Table> std::vector<std::string> names(const Table& table) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < table.size(); ++i)
    out.push_back(table[i].get_cell_value("name"));
  return out;
}

} // namespace gui_testing
