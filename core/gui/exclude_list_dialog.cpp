/*
 * Lists the exclusion expressions as table rows and routes edits into the exclude list, which
 * holds the real data. A rename runs from the row's save() through the table to the dialog, which
 * changes the list and then fills the table again from it. Rows keep a copy of their expression
 * and use it as the key for marks, errors and compiled forms. Highlights live on the rows alone,
 * so they go when a refresh replaces the rows.
 */
#include "core/gui/exclude_list_dialog.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "core/app/fennikin.h"
#include "core/selection/exclude_list.h"
#include "tscommon/log.h"
#include "tscommon/translation.h"

namespace core::gui {

ExcludeListRow::ExcludeListRow(ExcludeListTable& table, std::string regex)
    : Row(table), regex_(std::move(regex)) {}

ExcludeListTable& ExcludeListRow::exclude_table() const {
  return static_cast<ExcludeListTable&>(table());
}

bool ExcludeListRow::markable() const {
  return exclude_table().exclude_list().is_markable(regex_);
}

bool ExcludeListRow::marked() const {
  return exclude_table().exclude_list().is_marked(regex_);
}

void ExcludeListRow::set_marked(bool marked) {
  ExcludeList& list = exclude_table().exclude_list();
  if (marked)
    list.mark(regex_);
  else
    list.unmark(regex_);
}

std::optional<std::string> ExcludeListRow::error() const {
  return exclude_table().exclude_list().error(regex_);
}

void ExcludeListRow::load() {
  display_.reset();
  typed_.reset();
}

void ExcludeListRow::save() {
  if (!typed_)
    return;
  // Held in a local because the table calls load() on the selected row, which resets typed_, and a
  // successful rename then empties the table, all while the name is passed by reference.
  const std::string typed = std::move(*typed_);
  typed_.reset();
  if (typed != regex_)
    exclude_table().rename_selected(typed);
}

std::optional<std::string> ExcludeListRow::_get_value(std::string_view column) const {
  if (column != "regex")
    return std::nullopt;
  if (typed_)
    return typed_;
  if (!display_)
    display_ = regex_;
  return display_;
}

void ExcludeListRow::_set_value(std::string_view /*column*/, std::string value) {
  typed_ = std::move(value);
}

ExcludeListTable::ExcludeListTable(ExcludeListDialogCore& dialog, ExcludeList& exclude_list)
    : dialog_(&dialog), exclude_list_(&exclude_list),
      columns_(*this, {tscommon::gui::Column("marked"),
                       tscommon::gui::Column("regex", tscommon::tr("Regular Expressions", "ui"))}) {
}

// Edits are cancelled while the edited row is still in the table. Passing false rebuilds the rows
// without telling the view.
void ExcludeListTable::refresh(bool refresh_view) {
  cancel_edits();
  clear();
  _fill();
  if (refresh_view)
    view().refresh();
}

void ExcludeListTable::_fill() {
  for (const auto& entry : *exclude_list_)
    append(std::make_unique<ExcludeListRow>(*this, entry.second));
}

// Puts the new row on top without a rebuild; the next refresh arranges the rows in the list's own
// order.
void ExcludeListTable::add(const std::string& regex) {
  insert(0, std::make_unique<ExcludeListRow>(*this, regex));
  view().refresh();
}

bool ExcludeListTable::rename_selected(const std::string& newregex) {
  tscommon::gui::Row* selected = selected_row();
  if (!selected)
    return false;
  // Drops the typed text first, so that after a failed rename the row shows its stored expression
  // again.
  selected->load();
  return dialog_->rename_selected(newregex);
}

// The table receives a dialog still under construction; its constructor may store the pointer but
// must not call through it.
ExcludeListDialogCore::ExcludeListDialogCore(Fennikin& app)
    : exclude_list_(&app.exclude_list()), table_(*this, app.exclude_list()) {}

void ExcludeListDialogCore::add(const std::string& regex) {
  // The list comes first: should it throw, no row appears for an expression it does not hold.
  exclude_list_->add(regex);
  exclude_list_->mark(regex);
  table_.add(regex);
}

void ExcludeListDialogCore::remove_selected() {
  // The expressions are copied before anything is erased, because erasing destroys the rows they
  // are read from.
  std::vector<std::string> regexes;
  for (tscommon::gui::Row* row : table_.selected_rows())
    regexes.push_back(static_cast<ExcludeListRow&>(*row).regex());
  for (const std::string& regex : regexes) {
    for (std::size_t i = 0; i < table_.size(); ++i) {
      if (table_.row(i).regex() == regex) {
        table_.erase(i);
        break;
      }
    }
    exclude_list_->remove(regex);
  }
  refresh();
}

// An exception from the list becomes a logged warning and false, so callers need no handler; the
// table is rebuilt only on success.
bool ExcludeListDialogCore::rename_selected(const std::string& newregex) {
  std::string error;
  if (auto* row = static_cast<ExcludeListRow*>(table_.selected_row())) {
    try {
      exclude_list_->rename(row->regex(), newregex);
      refresh();
      return true;
    } catch (const std::exception& e) {
      error = e.what();
    }
  } else {
    error = "no expression is selected";
  }
  tscommon::log::warning("Error while renaming regex to %s: %s", newregex.c_str(), error.c_str());
  return false;
}

void ExcludeListDialogCore::restore_defaults() {
  exclude_list_->restore_defaults();
  refresh();
}

bool ExcludeListDialogCore::test_string(std::string_view text) {
  bool matched = false;
  // Runs through every row even after a match, so that highlights from an earlier text are
  // overwritten. An expression without a compiled form counts as not matching.
  for (std::size_t i = 0; i < table_.size(); ++i) {
    ExcludeListRow& row = table_.row(i);
    const RegexPtr compiled = exclude_list_->get_compiled(row.regex());
    row.highlight = compiled && compiled->matches(text);
    matched = matched || row.highlight;
  }
  return matched;
}

void ExcludeListDialogCore::reset_rows_highlight() {
  for (std::size_t i = 0; i < table_.size(); ++i)
    table_.row(i).highlight = false;
}

} // namespace core::gui
