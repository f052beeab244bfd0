/*
 * Keeps the selection sorted, free of repeats and within size(), both when it is assigned and when
 * a derived model calls _fit_selection after its contents changed.
 */
#include "tscommon/gui/selectable.h"

#include <algorithm>

namespace tscommon::gui {

void Selectable::set_selected_indexes(std::vector<std::size_t> indexes) {
  std::sort(indexes.begin(), indexes.end());
  // unique drops only adjacent repeats, so the sort has to come first.
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  selected_indexes_ = std::move(indexes);
  _fit_selection();
}

std::optional<std::size_t> Selectable::selected_index() const {
  if (selected_indexes_.empty())
    return std::nullopt;
  return selected_indexes_.front();
}

void Selectable::select(std::vector<std::size_t> indexes) {
  set_selected_indexes(std::move(indexes));
  _update_selection();
}

void Selectable::_fit_selection() {
  if (selected_indexes_.empty())
    return;
  const std::size_t length = size();
  if (length == 0) {
    selected_indexes_.clear();
    return;
  }
  // Sorted, so everything from the first index past the end drops out.
  const auto past_end =
      std::lower_bound(selected_indexes_.begin(), selected_indexes_.end(), length);
  selected_indexes_.erase(past_end, selected_indexes_.end());
  // With length 3, {1, 5} has become {1}, while {5, 7} has become empty and now selects 2.
  if (selected_indexes_.empty())
    selected_indexes_.push_back(length - 1);
}

} // namespace tscommon::gui
