/*
 * Puts the first selected file and its group's reference side by side, one line per result column.
 * Each selection change or new view throws the lines away, builds them again and then has the view
 * read them. Both display records are looked up by column name, so the lines follow the table's
 * layout.
 */
#include "core/gui/details_panel.h"

#include "core/app/fennikin.h"
#include "core/gui/result_table.h"
#include "core/gui/result_table_layout.h"

namespace core::gui {

DetailsPanel::DetailsPanel(Fennikin& app)
    : FennikinGUIObject(app, /*multibind=*/true), app_(&app) {}

void DetailsPanel::refresh() {
  FilePtr file;
  GroupPtr group;
  if (!app_->selected_dupes().empty()) {
    file = app_->selected_dupes().front();
    group = app_->results().get_group_of_duplicate(file.get());
  }
  const DisplayInfo selected = app_->get_display_info(file, group);
  const FilePtr ref = group ? group->ref() : nullptr;
  // When the selected file is the reference itself, the right side is built from no file, just as
  // with nothing selected.
  const DisplayInfo reference =
      ref && ref != file ? app_->get_display_info(ref, group) : app_->get_display_info({}, {});

  // The columns of the table on screen, which are those of the last scan's or load's mode.
  const ResultTable* table = app_->result_table();
  const std::vector<tscommon::gui::Column> columns =
      table ? table->COLUMNS() : result_table_layout(app_->app_mode()).columns;
  lines_.clear();
  // Starts at 1 to pass over the check mark: five columns give four lines.
  for (std::size_t i = 1; i < columns.size(); ++i) {
    const std::string& name = columns[i].name;
    const auto text = [&](const DisplayInfo& record) {
      const auto it = record.find(name);
      return it == record.end() ? std::string("---") : it->second;
    };
    lines_.push_back({columns[i].display, text(selected), text(reference)});
  }
  view().refresh();
}

} // namespace core::gui
