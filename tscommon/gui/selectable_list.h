#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tscommon/gui/selectable.h"

namespace tscommon::gui {

// A list of display texts with a selection. Every change of the contents first fits the selection
// to the new length, then calls _on_change.
class SelectableList : public Selectable {
public:
  explicit SelectableList(std::vector<std::string> items = {}) : items_(std::move(items)) {}

  std::size_t size() const override { return items_.size(); }
  bool empty() const { return items_.empty(); }
  // std::out_of_range past the end.
  const std::string& operator[](std::size_t index) const { return items_.at(index); }
  const std::vector<std::string>& items() const { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  void set_item(std::size_t index, std::string item);
  // Replaces every item.
  void set_items(std::vector<std::string> items);
  // Replaces the items from `first` up to, not including, `last` (both clamped to the length).
  void replace(std::size_t first, std::size_t last, std::vector<std::string> items);
  void append(std::string item);
  // At `index`, or at the end when past it.
  void insert(std::size_t index, std::string item);
  // The items from `first` up to, not including, `last` (clamped to the length).
  void erase(std::size_t first, std::size_t last);
  void erase(std::size_t index) { erase(index, index + 1); }
  // Removes the first item equal to `item`; answers false when there is none.
  bool remove(std::string_view item);

  // The index of the first item that begins with `prefix`, letter case aside; absent when none.
  std::optional<std::size_t> search_by_prefix(std::string_view prefix) const;

protected:
  // Called after every change of the contents.
  virtual void _on_change() {}

private:
  void changed();

  std::vector<std::string> items_;
};

} // namespace tscommon::gui
