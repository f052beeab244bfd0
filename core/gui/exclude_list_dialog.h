#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tscommon/gui/columns.h"
#include "tscommon/gui/gui_object.h"
#include "tscommon/gui/gui_table.h"
#include "tscommon/gui/row.h"

namespace core {
class ExcludeList;
class Fennikin;
} // namespace core

namespace core::gui {

class ExcludeListDialogCore;
class ExcludeListTable;

// One expression of the exclusion list; its check box enables it.
class ExcludeListRow : public tscommon::gui::Row {
public:
  ExcludeListRow(ExcludeListTable& table, std::string regex);

  const std::string& regex() const { return regex_; }
  // Set by test_string when the expression matches the tested text.
  bool highlight = false;
  // Whether the expression compiles, so that it can be enabled.
  bool markable() const;
  // Whether it is enabled; written, it enables or disables it in the list.
  bool marked() const;
  void set_marked(bool marked);
  // Why the expression does not compile; absent when it does.
  std::optional<std::string> error() const;

  // Drops the kept record and the typed expression.
  void load() override;
  // Renames the expression to the one typed in its cell, if any.
  void save() override;

protected:
  std::optional<std::string> _get_value(std::string_view column) const override;
  bool _is_writable(std::string_view column) const override { return column == "regex"; }
  void _set_value(std::string_view column, std::string value) override;

private:
  ExcludeListTable& exclude_table() const;

  std::string regex_;
  mutable std::optional<std::string> display_;
  std::optional<std::string> typed_;
};

// The expressions of the exclusion list, newest first. A refresh restores neither the previous
// selection nor a sort.
class ExcludeListTable : public tscommon::gui::GUITable {
public:
  ExcludeListTable(ExcludeListDialogCore& dialog, ExcludeList& exclude_list);

  ExcludeListDialogCore& dialog() const { return *dialog_; }
  ExcludeList& exclude_list() const { return *exclude_list_; }
  tscommon::gui::Columns& columns() { return columns_; }
  ExcludeListRow& row(std::size_t index) const {
    return static_cast<ExcludeListRow&>((*this)[index]);
  }

  void refresh(bool refresh_view = true);
  // Shows the row of an expression just added to the list, at the top.
  void add(const std::string& regex);
  // False when no row is selected; else the dialog's rename.
  bool rename_selected(const std::string& newregex);

protected:
  void _fill() override;
  void _view_updated() override { refresh(); }

private:
  ExcludeListDialogCore* dialog_;
  ExcludeList* exclude_list_;
  tscommon::gui::Columns columns_;
};

class ExcludeListDialogView {
public:
  virtual ~ExcludeListDialogView() = default;
  virtual void show() {}
};

// The exclusion filters dialog: adding, removing, renaming and testing expressions.
class ExcludeListDialogCore : public tscommon::gui::GUIObject<ExcludeListDialogView> {
public:
  explicit ExcludeListDialogCore(Fennikin& app);

  ExcludeListTable& exclude_list_table() { return table_; }

  void refresh() { table_.refresh(); }
  // Adds the expression enabled, its row at the top. The list's error (already there, does not
  // compile, forbidden) reaches the caller and changes nothing.
  void add(const std::string& regex);
  void remove_selected();
  // False, with a logged warning, when nothing is selected or the list refuses the new text.
  bool rename_selected(const std::string& newregex);
  void restore_defaults();
  // Highlights the rows whose expression matches the start of `text`; whether any did.
  bool test_string(std::string_view text);
  void reset_rows_highlight();
  void show() { view().show(); }

private:
  ExcludeList* exclude_list_;
  ExcludeListTable table_;
};

} // namespace core::gui
