/*
 * Configures a table view for display without selection, and styles both headers whenever a model
 * is set.
 */
#include "qt/details_table.h"

#include <algorithm>

#include <QHeaderView>

namespace fkqt {

namespace {

// The least height of a row: a font 14 high gives max(18, 16) = 18, one 20 high gives 22.
constexpr int ROW_HEIGHT = 18;

} // namespace

DetailsTable::DetailsTable(QWidget* parent) : QTableView(parent) {
  setAlternatingRowColors(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::NoSelection);
  setShowGrid(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
}

void DetailsTable::setModel(QAbstractItemModel* model) {
  QTableView::setModel(model);
  QHeaderView* columns = horizontalHeader();
  columns->setHighlightSections(false);
  columns->setSectionResizeMode(QHeaderView::Stretch);
  QHeaderView* rows = verticalHeader();
  rows->setVisible(true);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  // Taller only where a large font would be clipped.
  rows->setDefaultSectionSize(std::max(ROW_HEIGHT, fontMetrics().height() + 2));
  // Dragging a row title changes only the visual order; the model's rows keep their numbers.
  rows->setSectionsMovable(true);
}

} // namespace fkqt
