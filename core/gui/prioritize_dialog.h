#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/results/prioritize.h"
#include "tscommon/gui/gui_object.h"
#include "tscommon/gui/gui_selectable_list.h"

namespace core {
class Fennikin;
}

namespace core::gui {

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
// the current mode, then applies it to the results. A new one is made each time the dialog
// opens, so that its categories and criteria are those of the results as they are then.
class PrioritizeDialog : public tscommon::gui::GUIObject<PrioritizeDialogView> {
public:
  explicit PrioritizeDialog(Fennikin& app);
  PrioritizeDialog(const PrioritizeDialog&) = delete;
  PrioritizeDialog& operator=(const PrioritizeDialog&) = delete;

  Fennikin& fennikin() const { return *app_; }
  const std::vector<std::unique_ptr<CriterionCategory>>& categories() const { return categories_; }
  CriterionCategoryList& category_list() { return category_list_; }
  tscommon::gui::GUISelectableList& criteria_list() { return criteria_list_; }
  PrioritizationList& prioritization_list() { return prioritization_list_; }
  // The criteria of the selected category.
  const std::vector<Criterion>& criteria() const { return criteria_; }
  // The chosen criteria; the same one may be there more than once.
  std::vector<Criterion>& prioritizations() { return prioritizations_; }

  // Shows the criteria of the category at that position of the category list, computed now from
  // the current results.
  void select_category(std::size_t index);
  // Appends the selected criteria, in list order, to the chosen ones.
  void add_selected();
  // Removes the selected chosen criteria and leaves none selected.
  void remove_selected();
  // Re-orders the groups by the chosen criteria: the first decides, each later one breaks the
  // ties of those before it.
  void perform_reprioritization();

  // Shows the chosen criteria again.
  void refresh_prioritizations();

protected:
  void _view_updated() override { category_list_.select(0); }

private:
  Fennikin* app_;
  // The criteria point at these: declared before every list of criteria.
  std::vector<std::unique_ptr<CriterionCategory>> categories_;
  CriterionCategoryList category_list_;
  std::vector<Criterion> criteria_;
  tscommon::gui::GUISelectableList criteria_list_;
  std::vector<Criterion> prioritizations_;
  PrioritizationList prioritization_list_;
};

} // namespace core::gui
