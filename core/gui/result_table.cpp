/*
 * Shows the results as rows and keeps their selection in step with the coordinator's. Sorting is
 * done on the results themselves, and filling then copies their order, so a sort must come before
 * the refresh that shows it. Selection travels both ways: a change in the table sends the rows'
 * files to the coordinator, and a refresh finds the rows of those files again.
 */
#include "core/gui/result_table.h"

#include <memory>
#include <unordered_set>
#include <utility>

#include "core/app/fennikin.h"

namespace core::gui {

// The columns take the definitions and the preferences, which are declared before them and so
// already built.
ResultTable::ResultTable(Fennikin& app, ResultTableLayout layout)
    : FennikinListener(app), app_(&app), definitions_(std::move(layout.columns)),
      delta_columns_(std::move(layout.delta_columns)), preferences_(app),
      columns_(*this, definitions_, &preferences_, "ResultTable") {}

std::string ResultTable::get_row_value(std::size_t index, std::string_view column) const {
  if (index >= size())
    return "---";
  return row(index).get_cell_value(column);
}

void ResultTable::sort(std::string_view column, bool ascending) {
  Results& results = app_->results();
  // Delta values affect the order of the flat list only; groups are sorted without them.
  if (power_marker_)
    results.sort_dupes(column, ascending, delta_values_);
  else
    results.sort_groups(column, ascending);
  sort_column_ = std::string(column);
  sort_ascending_ = ascending;
  refresh_with_view();
}

bool ResultTable::rename_selected(const std::string& newname) {
  tscommon::gui::Row* selected = selected_row();
  if (!selected)
    return false;
  selected->load();
  return app_->rename_selected(newname);
}

void ResultTable::set_power_marker(bool value) {
  if (value == power_marker_)
    return;
  // Set before sorting, since sort reads it to choose between the flat list and the groups, and
  // _fill reads it for the rows.
  power_marker_ = value;
  sort(sort_column_, sort_ascending_);
}

void ResultTable::set_delta_values(bool value) {
  if (value == delta_values_)
    return;
  delta_values_ = value;
  refresh();
}

std::size_t ResultTable::selected_dupe_count() const {
  std::size_t count = 0;
  for (std::size_t index : selected_indexes()) {
    if (!row(index).isref())
      ++count;
  }
  return count;
}

void ResultTable::_fill() {
  Results& results = app_->results();
  if (power_marker_) {
    const std::vector<FilePtr>& dupes = results.dupes();
    reserve(dupes.size());
    for (const FilePtr& dupe : dupes)
      append(std::make_unique<DupeRow>(*this, results.get_group_of_duplicate(dupe.get()), dupe));
    return;
  }
  const std::vector<GroupPtr>& groups = results.groups();
  std::size_t count = 0;
  // Counts references too, as each gets a row: groups of 3 and 2 files make 5 rows.
  for (const GroupPtr& group : groups)
    count += group->size();
  reserve(count);
  for (const GroupPtr& group : groups) {
    for (const FilePtr& file : *group)
      append(std::make_unique<DupeRow>(*this, group, file));
  }
}

void ResultTable::_restore_selection(const std::vector<std::size_t>& /*previous_selection*/) {
  const std::vector<FilePtr>& selected = app_->selected_dupes();
  if (selected.empty()) {
    set_selected_indexes({});
    return;
  }
  // Matches by file identity, because a sort or a new fill may have moved the rows. The scan stops
  // once every wanted file is found: with two wanted at rows 1 and 4, row 5 is not looked at.
  // Files without a row are left out.
  std::unordered_set<const File*> wanted;
  for (const FilePtr& file : selected)
    wanted.insert(file.get());
  std::vector<std::size_t> indexes;
  for (std::size_t i = 0; i < size() && indexes.size() < wanted.size(); ++i) {
    if (wanted.contains(row(i).dupe().get()))
      indexes.push_back(i);
  }
  set_selected_indexes(std::move(indexes));
}

void ResultTable::_update_selection() {
  std::vector<FilePtr> files;
  files.reserve(selected_indexes().size());
  for (std::size_t index : selected_indexes())
    files.push_back(row(index).dupe());
  app_->_select_dupes(std::move(files));
}

void ResultTable::refresh_with_view() {
  refresh();
  view().show_selected_row();
}

void ResultTable::results_changed_but_keep_selection() {
  // Copied before the refresh, which assigns a selection by file. Selecting these positions
  // afterwards keeps the place instead: if the file at row 2 is gone, the one now at row 2 is
  // selected. The view is refreshed last, so it shows only the final selection.
  const std::vector<std::size_t> positions = selected_indexes();
  refresh(/*refresh_view=*/false);
  select(positions);
  view().refresh();
}

void ResultTable::marking_changed() {
  // The rows are not refilled, so selection and order stay as they are.
  view_as<ResultTableView>().invalidate_markings();
}

} // namespace core::gui
