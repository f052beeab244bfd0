#include "core/gui/prioritize_dialog.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

namespace core::gui {
namespace {

std::vector<std::string> names_of(const std::vector<std::unique_ptr<PrioritizationCategory>>& all) {
  std::vector<std::string> names;
  for (const auto& category : all)
    names.push_back(category->name());
  return names;
}

} // namespace

CriterionCategoryList::CriterionCategoryList(PrioritizeDialog& dialog,
                                             std::vector<std::string> names)
    : GUISelectableList(std::move(names)), dialog_(&dialog) {}

void CriterionCategoryList::_update_selection() {
  if (const auto index = selected_index())
    dialog_->select_category(*index);
  GUISelectableList::_update_selection();
}

void PrioritizationList::move_indexes(std::vector<std::size_t> indexes, std::size_t destination) {
  std::vector<CriterionPtr>& chosen = dialog_->prioritizations();
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  std::erase_if(indexes, [&](std::size_t index) { return index >= chosen.size(); });
  std::vector<CriterionPtr> moved;
  for (std::size_t index : indexes)
    moved.push_back(chosen[index]);
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
    chosen.erase(chosen.begin() + static_cast<std::ptrdiff_t>(*it));
  destination = std::min(destination, chosen.size());
  chosen.insert(chosen.begin() + static_cast<std::ptrdiff_t>(destination), moved.begin(),
                moved.end());
  dialog_->refresh_prioritizations();
}

void PrioritizationList::remove_selected() {
  std::vector<CriterionPtr>& chosen = dialog_->prioritizations();
  const std::vector<std::size_t> selected = selected_indexes();
  for (auto it = selected.rbegin(); it != selected.rend(); ++it)
    chosen.erase(chosen.begin() + static_cast<std::ptrdiff_t>(*it));
  dialog_->refresh_prioritizations();
}

PrioritizeDialog::PrioritizeDialog(std::vector<std::unique_ptr<PrioritizationCategory>> categories,
                                   Reprioritize reprioritize)
    : categories_(std::move(categories)), reprioritize_(std::move(reprioritize)),
      category_list_(*this, names_of(categories_)), prioritization_list_(*this) {}

void PrioritizeDialog::select_category(std::size_t index) {
  criteria_ = categories_.at(index)->criteria_list();
  std::vector<std::string> texts;
  for (const CriterionPtr& criterion : criteria_)
    texts.push_back(criterion->display_value());
  criteria_list_.set_items(std::move(texts));
}

void PrioritizeDialog::add_selected() {
  const std::vector<std::size_t>& selected = criteria_list_.selected_indexes();
  if (selected.empty())
    return;
  for (std::size_t index : selected)
    prioritizations_.push_back(criteria_.at(index));
  refresh_prioritizations();
}

void PrioritizeDialog::remove_selected() {
  prioritization_list_.remove_selected();
  prioritization_list_.select(std::vector<std::size_t>{});
}

void PrioritizeDialog::refresh_prioritizations() {
  std::vector<std::string> texts;
  for (const CriterionPtr& criterion : prioritizations_)
    texts.push_back(criterion->display());
  prioritization_list_.set_items(std::move(texts));
}

void PrioritizeDialog::perform_reprioritization() {
  reprioritize_([chosen = prioritizations_](File& file) {
    std::vector<tscommon::SortValue> key;
    key.reserve(chosen.size());
    for (const CriterionPtr& criterion : chosen)
      key.push_back(criterion->sort_key(file));
    return tscommon::SortValue(std::move(key));
  });
}

} // namespace core::gui
