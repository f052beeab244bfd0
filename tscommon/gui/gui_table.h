#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "tscommon/gui/gui_object.h"
#include "tscommon/gui/table.h"

namespace tscommon::gui {

// What a table's view provides. The view hands typed contents to the edited row as soon as it can,
// and calls select() of the model whenever the user changes the selection.
class GUITableView {
public:
  virtual ~GUITableView() = default;
  // Show the table's current rows and selection.
  virtual void refresh() {}
  // Begin in-place editing of the selected row.
  virtual void start_editing() {}
  // End in-place editing, first handing the row whatever the user typed (not a cancellation).
  virtual void stop_editing() {}
  // Scroll so that the first selected row is visible.
  virtual void show_selected_row() {}
};

// A table that a view shows: rows rebuilt from the application's data on refresh, keeping the
// last sort and the selection, and in-place editing of one row at a time. Runs on the GUI thread.
class GUITable : public Table, public GUIObject<GUITableView> {
public:
  GUITable() = default;

  // The row being edited (or added), or null.
  Row* edited() const { return edited_; }
  // The last sort asked through sort_by; absent until then.
  const std::optional<SortDescriptor>& sort_descriptor() const { return sort_descriptor_; }

  // Rebuilds the rows: cancels edits, refills (_fill), sorts again by the last sort, restores
  // the selection (_restore_selection), then refreshes the view when asked.
  void refresh(bool refresh_view = true);
  // Sorts, records the sort, _update_selection, then refreshes the view.
  void sort_by(std::string_view column, bool desc = false) override;
  // Inserts the row that _do_add gives, selects it and starts editing it. A table without
  // _do_add cannot add (std::logic_error).
  void add();
  // Leaves editing: a new row (_is_edited_new) is removed, another is reloaded from the model.
  void cancel_edits();
  // Leaves editing and has the row save its edits.
  void save_edits() override;
  // Deletes the selected rows from the application's data (_do_delete); while a row is being
  // edited, cancels the edit instead. ("delete" is a keyword.)
  void delete_();
  // Whether the cell at that row and column may be edited; std::out_of_range past the end.
  bool can_edit_cell(std::string_view column, std::size_t row_index) const;

protected:
  // Appends every row the table must show.
  virtual void _fill() {}
  // A new row and where to insert it.
  virtual std::pair<std::unique_ptr<Row>, std::size_t> _do_add();
  // Deletes the selected rows from the application's data.
  virtual void _do_delete() {}
  // Whether cancelling the current edit removes the row rather than reloading it.
  virtual bool _is_edited_new() const { return false; }
  // Selects rows after a refill or a cancelled addition. By default: nothing when rows are
  // already selected; else the previous selection (fitted to the new length), or the last row.
  virtual void _restore_selection(const std::vector<std::size_t>& previous_selection);
  void _view_updated() override { refresh(); }
  void _row_removed(const Row& row) override;

private:
  Row* edited_ = nullptr;
  std::optional<SortDescriptor> sort_descriptor_;
};

} // namespace tscommon::gui
