#pragma once

#include <string>

#include "tscommon/gui/columns.h"
#include "tscommon/gui/gui_object.h"
#include "tscommon/gui/gui_table.h"
#include "tscommon/gui/row.h"

namespace core {
class Fennikin;
class IgnoreList;
} // namespace core

namespace core::gui {

class IgnoreListTable;

// One ignored pair, as the list holds it.
class IgnoreListRow : public tscommon::gui::Row {
public:
  IgnoreListRow(IgnoreListTable& table, std::string path1, std::string path2);

  const std::string& path1_original() const { return path1_original_; }
  const std::string& path2_original() const { return path2_original_; }
  void load() override;

protected:
  std::optional<std::string> _get_value(std::string_view column) const override;

private:
  std::string path1_original_;
  std::string path2_original_;
  // Shown: paths that are not UTF-8 repaired for display.
  std::string path1_;
  std::string path2_;
};

// The pairs of the ignore list, in its order.
class IgnoreListTable : public tscommon::gui::GUITable {
public:
  explicit IgnoreListTable(IgnoreList& ignore_list);

  tscommon::gui::Columns& columns() { return columns_; }

protected:
  void _fill() override;

private:
  IgnoreList* ignore_list_;
  tscommon::gui::Columns columns_;
};

class IgnoreListDialogView {
public:
  virtual ~IgnoreListDialogView() = default;
  virtual void show() {}
};

// The ignore list dialog: the pairs that later scans leave out, and clearing or removing them.
class IgnoreListDialog : public tscommon::gui::GUIObject<IgnoreListDialogView> {
public:
  explicit IgnoreListDialog(Fennikin& app);

  IgnoreListTable& ignore_list_table() { return table_; }

  void refresh() { table_.refresh(); }
  // Asks first; nothing is asked of an empty list.
  void clear();
  void remove_selected();
  void show() { view().show(); }

private:
  Fennikin* app_;
  IgnoreList* ignore_list_;
  IgnoreListTable table_;
};

} // namespace core::gui
