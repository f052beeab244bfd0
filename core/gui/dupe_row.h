#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/files/file.h"
#include "core/grouping/group.h"
#include "tscommon/gui/row.h"

namespace core::gui {

class ResultTable;

// One file of the result table, within its group. Its plain and delta display records and its
// set of delta cells are computed when first asked for and kept until the row is loaded again, so
// that a table of many rows formats only those that are shown.
class DupeRow : public tscommon::gui::Row {
public:
  DupeRow(ResultTable& table, GroupPtr group, FilePtr dupe);

  const GroupPtr& group() const { return group_; }
  const FilePtr& dupe() const { return dupe_; }

  // The coordinator's display record of the file, with delta off and on.
  const DisplayInfo& data() const;
  const DisplayInfo& data_delta() const;
  // Whether the file is its group's reference.
  bool isref() const { return group_->ref() == dupe_; }
  bool markable() const;
  bool marked() const;
  // Through the coordinator, which tells every model that marks changed.
  void set_marked(bool marked);
  // Whether the cell is shown as a difference from the reference: never with delta values off or
  // on a reference; else for the table's delta columns and for any column whose plain text
  // differs from the reference's other than by letter case.
  bool is_cell_delta(std::string_view column) const;

  // Drops the kept records, so that the next use reads them again.
  void load() override;
  // Renames the file to the name typed in its name cell, if any.
  void save() override;

protected:
  // The text of the delta or plain record, as the table shows it; the name being typed while the
  // name cell is edited.
  std::optional<std::string> _get_value(std::string_view column) const override;
  bool _is_writable(std::string_view column) const override { return column == "name"; }
  void _set_value(std::string_view column, std::string value) override;

private:
  ResultTable& result_table() const;

  GroupPtr group_;
  FilePtr dupe_;
  mutable std::optional<DisplayInfo> data_;
  mutable std::optional<DisplayInfo> data_delta_;
  mutable std::optional<std::set<std::string, std::less<>>> delta_cells_;
  std::optional<std::string> typed_name_;
};

} // namespace core::gui
