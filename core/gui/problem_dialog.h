#pragma once

#include <string>

#include "core/files/file.h"
#include "tscommon/gui/columns.h"
#include "tscommon/gui/gui_table.h"
#include "tscommon/gui/row.h"

namespace core {
class Fennikin;
}

namespace core::gui {

class ProblemDialog;
class ProblemTable;

// A file that the last file operation failed on, with the error's text.
class ProblemRow : public tscommon::gui::Row {
public:
  ProblemRow(ProblemTable& table, FilePtr dupe, std::string msg);

  const FilePtr& dupe() const { return dupe_; }
  const std::string& msg() const { return msg_; }
  void load() override;

protected:
  std::optional<std::string> _get_value(std::string_view column) const override;

private:
  FilePtr dupe_;
  std::string msg_;
  std::string path_;
};

// The problems of the results, in their order; the selected row's file goes to the dialog.
class ProblemTable : public tscommon::gui::GUITable {
public:
  explicit ProblemTable(ProblemDialog& dialog);

  tscommon::gui::Columns& columns() { return columns_; }

protected:
  void _fill() override;
  void _update_selection() override;

private:
  ProblemDialog* dialog_;
  tscommon::gui::Columns columns_;
};

// The problems dialog, shown after a file operation that failed on some files.
class ProblemDialog {
public:
  explicit ProblemDialog(Fennikin& app);
  ProblemDialog(const ProblemDialog&) = delete;
  ProblemDialog& operator=(const ProblemDialog&) = delete;

  Fennikin& fennikin() const { return *app_; }
  ProblemTable& problem_table() { return table_; }
  // The file of the selected row; null when none.
  const FilePtr& selected_dupe() const { return selected_dupe_; }

  // Forgets the selected file, then fills the table from the results' problems.
  void refresh();
  void select_dupe(FilePtr dupe) { selected_dupe_ = std::move(dupe); }
  // Shows the selected file's folder in the desktop's file browser; nothing without a selection.
  void reveal_selected_dupe() const;

private:
  Fennikin* app_;
  FilePtr selected_dupe_;
  ProblemTable table_;
};

} // namespace core::gui
