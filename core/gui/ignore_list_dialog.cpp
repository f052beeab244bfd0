/*
 * Presents the ignore list as a two-column table and carries out clearing it and removing pairs.
 * Filling the table copies each pair from the list into a row of its own. Both edits change the
 * list first and then refresh the table, so the list stays the authority and the rows only mirror
 * it.
 */
#include "core/gui/ignore_list_dialog.h"

#include <utility>

#include "core/app/fennikin.h"
#include "core/selection/ignore_list.h"
#include "tscommon/format.h"
#include "tscommon/translation.h"
#include "tscommon/util.h"

namespace core::gui {

IgnoreListRow::IgnoreListRow(IgnoreListTable& table, std::string path1, std::string path2)
    : Row(table), path1_original_(std::move(path1)), path2_original_(std::move(path2)) {
  // Gives the row its shown paths at once, since the initializers above set only the originals.
  load();
}

// The originals stay as they came because remove_selected finds pairs in the list by them; a
// repaired path may no longer equal the stored one.
void IgnoreListRow::load() {
  path1_ = tscommon::fix_surrogate_encoding(path1_original_);
  path2_ = tscommon::fix_surrogate_encoding(path2_original_);
}

std::optional<std::string> IgnoreListRow::_get_value(std::string_view column) const {
  if (column == "path1")
    return path1_;
  if (column == "path2")
    return path2_;
  return std::nullopt;
}

IgnoreListTable::IgnoreListTable(IgnoreList& ignore_list)
    : ignore_list_(&ignore_list),
      columns_(*this,
               {tscommon::gui::Column("path1", tscommon::tr("File Path", "columns") + " 1"),
                tscommon::gui::Column("path2", tscommon::tr("File Path", "columns") + " 2")}) {}

void IgnoreListTable::_fill() {
  reserve(ignore_list_->size());
  for (const auto& [first, second] : *ignore_list_)
    append(std::make_unique<IgnoreListRow>(*this, std::string(first), std::string(second)));
}

IgnoreListDialog::IgnoreListDialog(Fennikin& app)
    : app_(&app), ignore_list_(&app.ignore_list()), table_(app.ignore_list()) {}

void IgnoreListDialog::clear() {
  if (ignore_list_->empty())
    return;
  const std::string prompt =
      tscommon::fill_format(tscommon::tr("Do you really want to remove all %d items from the "
                                         "ignore list?"),
                            {std::to_string(ignore_list_->size())});
  if (!app_->view().ask_yes_no(prompt))
    return;
  ignore_list_->Clear();
  refresh();
}

void IgnoreListDialog::remove_selected() {
  // The loop edits only the list. The refresh waits until after it, because refilling the table
  // replaces the rows these pointers refer to.
  for (tscommon::gui::Row* row : table_.selected_rows()) {
    const auto& pair = static_cast<const IgnoreListRow&>(*row);
    ignore_list_->remove(pair.path1_original(), pair.path2_original());
  }
  refresh();
}

} // namespace core::gui
