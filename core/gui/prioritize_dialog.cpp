/*
 * Lets the user turn criteria of the results into an ordered list and applies that list as one
 * sort key. Selecting a category computes its criteria, adding copies the selected ones to the
 * chosen list, and applying combines the chosen ones in order. The visible lists hold only texts:
 * the text at a position stands for the criterion at the same position of the matching vector. A
 * change to a vector must therefore be followed by a new set of texts, or selected positions would
 * name the wrong criteria.
 */
#include "core/gui/prioritize_dialog.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

#include "core/app/fennikin.h"

namespace core::gui {
namespace {

std::vector<std::unique_ptr<CriterionCategory>> make_categories(Fennikin& app) {
  std::vector<std::unique_ptr<CriterionCategory>> categories;
  for (const CategoryFactory& make : app._prioritization_categories())
    categories.push_back(make(app.results()));
  return categories;
}

std::vector<std::string> names_of(const std::vector<std::unique_ptr<CriterionCategory>>& all) {
  std::vector<std::string> names;
  for (const auto& category : all)
    names.push_back(category->display_name());
  return names;
}

} // namespace

CriterionCategoryList::CriterionCategoryList(PrioritizeDialog& dialog,
                                             std::vector<std::string> names)
    : GUISelectableList(std::move(names)), dialog_(&dialog) {}

// With no selection the criteria last shown stay in place, as select_category is then not called.
void CriterionCategoryList::_update_selection() {
  if (const auto index = selected_index())
    dialog_->select_category(*index);
  GUISelectableList::_update_selection();
}

// The destination counts positions after the moved entries are taken out. With A, B, C, D, indexes
// {2, 0} and destination 1, A and C are lifted out, B and D remain, and the result is B, A, C, D.
void PrioritizationList::move_indexes(std::vector<std::size_t> indexes, std::size_t destination) {
  std::vector<Criterion>& chosen = dialog_->prioritizations();
  std::sort(indexes.begin(), indexes.end());
  // A repeated index would copy its entry twice and then erase a neighbour as well; unique finds
  // repeats only because the indexes are sorted.
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  std::erase_if(indexes, [&](std::size_t index) { return index >= chosen.size(); });
  std::vector<Criterion> moved;
  for (std::size_t index : indexes)
    moved.push_back(chosen[index]);
  // Erasing from the back keeps the smaller positions still to be erased valid.
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
    chosen.erase(chosen.begin() + static_cast<std::ptrdiff_t>(*it));
  destination = std::min(destination, chosen.size());
  chosen.insert(chosen.begin() + static_cast<std::ptrdiff_t>(destination), moved.begin(),
                moved.end());
  dialog_->refresh_prioritizations();
}

void PrioritizationList::remove_selected() {
  std::vector<Criterion>& chosen = dialog_->prioritizations();
  // A copy of the selection, walked backwards so that no erase shifts a position still to come.
  // This relies on the positions being ascending and within the chosen list.
  const std::vector<std::size_t> selected = selected_indexes();
  for (auto it = selected.rbegin(); it != selected.rend(); ++it)
    chosen.erase(chosen.begin() + static_cast<std::ptrdiff_t>(*it));
  dialog_->refresh_prioritizations();
}

// The categories are declared before the category list, so they are already built when names_of
// reads them.
PrioritizeDialog::PrioritizeDialog(Fennikin& app)
    : app_(&app), categories_(make_categories(app)), category_list_(*this, names_of(categories_)),
      prioritization_list_(*this) {}

void PrioritizeDialog::select_category(std::size_t index) {
  // An index past the last category throws out_of_range here, before the shown criteria change.
  criteria_ = categories_.at(index)->criteria_list();
  std::vector<std::string> texts;
  for (const Criterion& criterion : criteria_)
    texts.push_back(criterion.display_value());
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
  // Removal comes first because it needs the selection to know what to erase.
  prioritization_list_.remove_selected();
  prioritization_list_.select(std::vector<std::size_t>{});
}

void PrioritizeDialog::refresh_prioritizations() {
  std::vector<std::string> texts;
  for (const Criterion& criterion : prioritizations_)
    texts.push_back(criterion.display());
  prioritization_list_.set_items(std::move(texts));
}

void PrioritizeDialog::perform_reprioritization() {
  app_->reprioritize_groups(combined_key(prioritizations_));
}

} // namespace core::gui
