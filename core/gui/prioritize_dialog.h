#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/grouping/group.h"
#include "tscommon/gui/gui_object.h"
#include "tscommon/gui/gui_selectable_list.h"
#include "tscommon/sort_value.h"

namespace core::gui {

// What the dialog needs of a criterion: its texts and its key, smaller being better.
class PrioritizationCriterion {
public:
  virtual ~PrioritizationCriterion() = default;
  // The criterion value alone ("Highest"), for the list of the selected category.
  virtual std::string display_value() const = 0;
  // With its category ("Size (Highest)"), for the chosen list.
  virtual std::string display() const = 0;
  virtual tscommon::SortValue sort_key(File& file) const = 0;
};

using CriterionPtr = std::shared_ptr<const PrioritizationCriterion>;

// What the dialog needs of a category of criteria, made with the current results.
class PrioritizationCategory {
public:
  virtual ~PrioritizationCategory() = default;
  virtual std::string name() const = 0;
  // Computed when asked, from the current results.
  virtual std::vector<CriterionPtr> criteria_list() const = 0;
};

class PrioritizeDialog;

// The category names; selecting one shows its criteria.
class CriterionCategoryList : public tscommon::gui::GUISelectableList {
public:
  CriterionCategoryList(PrioritizeDialog& dialog, std::vector<std::string> names);

protected:
  void _update_selection() override;

private:
  PrioritizeDialog* dialog_;
};

// The chosen criteria, in the user's order.
class PrioritizationList : public tscommon::gui::GUISelectableList {
public:
  explicit PrioritizationList(PrioritizeDialog& dialog) : dialog_(&dialog) {}

  // Moves the entries at `indexes` together, in their order, to `destination` in the list
  // without them (the end when past it); for drags within the list.
  void move_indexes(std::vector<std::size_t> indexes, std::size_t destination);
  // Removes the selected entries.
  void remove_selected();

private:
  PrioritizeDialog* dialog_;
};

class PrioritizeDialogView {
public:
  virtual ~PrioritizeDialogView() = default;
};

// The re-prioritize dialog: the user builds an ordered list of criteria from the categories of
// the current mode, then applies it to the results. The front-end makes a new one each time it
// opens the dialog.
class PrioritizeDialog : public tscommon::gui::GUIObject<PrioritizeDialogView> {
public:
  // Re-orders every visible group by the key and reports how many changed (the coordinator's
  // reprioritize_groups).
  using Reprioritize = std::function<void(const KeyFunc&)>;

  PrioritizeDialog(std::vector<std::unique_ptr<PrioritizationCategory>> categories,
                   Reprioritize reprioritize);

  CriterionCategoryList& category_list() { return category_list_; }
  tscommon::gui::GUISelectableList& criteria_list() { return criteria_list_; }
  PrioritizationList& prioritization_list() { return prioritization_list_; }
  const std::vector<CriterionPtr>& criteria() const { return criteria_; }
  std::vector<CriterionPtr>& prioritizations() { return prioritizations_; }

  // Shows the criteria of the category at that position of the category list.
  void select_category(std::size_t index);
  // Appends the selected criteria, in list order, to the chosen ones.
  void add_selected();
  // Removes the selected chosen criteria and leaves none selected.
  void remove_selected();
  // The chosen criteria as one key: their keys in list order, compared lexicographically.
  void perform_reprioritization();

  // Shows the chosen criteria again.
  void refresh_prioritizations();

protected:
  void _view_updated() override { category_list_.select(0); }

private:
  std::vector<std::unique_ptr<PrioritizationCategory>> categories_;
  Reprioritize reprioritize_;
  CriterionCategoryList category_list_;
  std::vector<CriterionPtr> criteria_;
  tscommon::gui::GUISelectableList criteria_list_;
  std::vector<CriterionPtr> prioritizations_;
  PrioritizationList prioritization_list_;
};

} // namespace core::gui
