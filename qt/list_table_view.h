#pragma once

#include "qtlib/column.h"

class QTableView;

namespace fkqt {

// The look that the list dialogs' tables share: read-only rows selected whole, no grid, no row
// header, the last column stretching, rows 18 pixels high without word wrap.
void setup_list_table_view(QTableView& view);

// A plain column of a list dialog's table: its name and default width.
qtlib::Column list_column(const char* name, int width);

} // namespace fkqt
