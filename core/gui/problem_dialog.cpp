/*
 * Lists the files that an operation failed on beside their error messages, and can reveal the
 * selected one on the desktop. Rows are filled from the results' problems. A change of selection
 * passes the row's file to the dialog, which holds it for revealing.
 */
#include "core/gui/problem_dialog.h"

#include <memory>
#include <utility>

#include "core/app/fennikin.h"
#include "tscommon/desktop_services.h"
#include "tscommon/format.h"
#include "tscommon/translation.h"

namespace core::gui {

ProblemRow::ProblemRow(ProblemTable& table, FilePtr dupe, std::string msg)
    : Row(table), dupe_(std::move(dupe)), msg_(std::move(msg)) {
  load();
}

void ProblemRow::load() {
  // Repaired for display only; revealing uses the path of the file itself.
  path_ = tscommon::fix_surrogate_encoding(dupe_->path().str());
}

std::optional<std::string> ProblemRow::_get_value(std::string_view column) const {
  if (column == "path")
    return path_;
  if (column == "msg")
    return msg_;
  return std::nullopt;
}

ProblemTable::ProblemTable(ProblemDialog& dialog)
    : dialog_(&dialog),
      columns_(*this, {tscommon::gui::Column("path", tscommon::tr("File Path", "columns")),
                       tscommon::gui::Column("msg", tscommon::tr("Error Message", "columns"))}) {}

void ProblemTable::_fill() {
  const std::vector<Problem>& problems = dialog_->fennikin().results().problems();
  reserve(problems.size());
  for (const Problem& problem : problems)
    append(std::make_unique<ProblemRow>(*this, problem.file, problem.message));
}

void ProblemTable::_update_selection() {
  const auto* row = static_cast<const ProblemRow*>(selected_row());
  // Without a selected row this passes null, which clears the dialog's file and makes
  // reveal_selected_dupe do nothing.
  dialog_->select_dupe(row ? row->dupe() : nullptr);
}

ProblemDialog::ProblemDialog(Fennikin& app) : app_(&app), table_(*this) {}

void ProblemDialog::refresh() {
  // Forgotten before the refresh, so that a file the table hands over while refreshing is not
  // wiped afterwards.
  selected_dupe_.reset();
  table_.refresh();
}

void ProblemDialog::reveal_selected_dupe() const {
  if (selected_dupe_)
    tscommon::desktop_services()->reveal_path(selected_dupe_->path());
}

} // namespace core::gui
