/*
 * Gives the list dialogs' tables a common look and builds the column descriptions for their
 * adapters.
 */
#include "qt/list_table_view.h"

#include <QHeaderView>
#include <QTableView>

namespace fkqt {

void setup_list_table_view(QTableView& view) {
  // This replaces earlier triggers, so a table edited in place must set its own after this call.
  view.setEditTriggers(QAbstractItemView::NoEditTriggers);
  view.setSelectionBehavior(QAbstractItemView::SelectRows);
  view.setShowGrid(false);
  view.setWordWrap(false);
  view.horizontalHeader()->setStretchLastSection(true);
  view.verticalHeader()->setVisible(false);
  view.verticalHeader()->setDefaultSectionSize(18);
  view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

qtlib::Column list_column(const char* name, int width) {
  qtlib::Column column;
  column.attrname = name;
  column.defaultWidth = width;
  return column;
}

} // namespace fkqt
