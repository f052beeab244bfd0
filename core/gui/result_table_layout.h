#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/app/app_mode.h"
#include "tscommon/gui/column.h"

namespace core::gui {

// The columns of a mode's result table, which the details panel lists too.
struct ResultTableLayout {
  // The check-mark column `marked` first; titles translated.
  std::vector<tscommon::gui::Column> columns;
  // The columns that show differences from the reference when delta values are on.
  std::set<std::string, std::less<>> delta_columns;
};

ResultTableLayout result_table_layout(AppMode mode);

} // namespace core::gui
