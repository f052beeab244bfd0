#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/file.h"
#include "core/gui/app_preferences.h"
#include "core/gui/dupe_row.h"
#include "core/gui/fennikin_gui_object.h"
#include "core/gui/result_table_layout.h"
#include "tscommon/gui/columns.h"
#include "tscommon/gui/gui_table.h"

namespace core {
class Fennikin;
}

namespace core::gui {

// What a result table's view offers beside the table view's operations.
class ResultTableView {
public:
  virtual ~ResultTableView() = default;
  // Redraw the check marks.
  virtual void invalidate_markings() {}
};

// The results as a table of files, grouped (each group's reference, then its duplicates) or as the
// flat list of duplicates alone. It keeps the coordinator's selected duplicates current, marks and
// renames through the coordinator and sorts the results. Its columns are those of the mode of the
// scan or load it was made for; their layout is saved under "ResultTable.Columns.<name>".
//
// The view binds as a GUITableView; it offers invalidate_markings by also being a ResultTableView.
class ResultTable : public tscommon::gui::GUITable, public FennikinListener {
public:
  ResultTable(Fennikin& app, ResultTableLayout layout);

  Fennikin& fennikin() const { return *app_; }
  tscommon::gui::Columns& columns() { return columns_; }
  const std::vector<tscommon::gui::Column>& COLUMNS() const { return definitions_; }
  const std::set<std::string, std::less<>>& DELTA_COLUMNS() const { return delta_columns_; }

  DupeRow& row(std::size_t index) const { return static_cast<DupeRow&>((*this)[index]); }
  // The cell's text in the delta or plain record; "---" past the last row.
  std::string get_row_value(std::size_t index, std::string_view column) const;

  // Sorts the results (the flat list or the groups), remembers the sort, then refreshes the rows
  // and the view.
  void sort(std::string_view column, bool ascending);
  const std::string& sort_column() const { return sort_column_; }
  bool sort_ascending() const { return sort_ascending_; }

  // Renames the file of the first selected row; false when no row is selected or the rename fails.
  bool rename_selected(const std::string& newname);

  // The duplicates-only presentation. Switching sorts again by the remembered sort.
  bool power_marker() const { return power_marker_; }
  void set_power_marker(bool value);
  // Cells show differences from the reference. Switching refreshes without sorting again.
  bool delta_values() const { return delta_values_; }
  void set_delta_values(bool value);
  // Selected rows that are not references.
  std::size_t selected_dupe_count() const;

protected:
  void _fill() override;
  // The rows of the coordinator's selected duplicates, assigned without telling it.
  void _restore_selection(const std::vector<std::size_t>& previous_selection) override;
  // Hands the files of the selected rows, in row order, to the coordinator.
  void _update_selection() override;
  void _view_updated() override { refresh_with_view(); }

  void results_changed() override { refresh_with_view(); }
  void results_changed_but_keep_selection() override;
  void marking_changed() override;
  void save_session() override { columns_.save_columns(); }

private:
  void refresh_with_view();

  Fennikin* app_;
  std::vector<tscommon::gui::Column> definitions_;
  std::set<std::string, std::less<>> delta_columns_;
  AppPreferences preferences_;
  tscommon::gui::Columns columns_;
  bool power_marker_ = false;
  bool delta_values_ = false;
  std::string sort_column_ = "name";
  bool sort_ascending_ = true;
};

} // namespace core::gui
