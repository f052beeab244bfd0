/*
 * Fits a details table into the shared details dialog; `tableView_` is set and placed before
 * attach() runs.
 */
#include "qt/se/details_dialog.h"

#include "qt/details_table.h"
#include "qt/ui_text.h"

namespace fkqt::se {

DetailsDialog::DetailsDialog(QMainWindow& parent, ResultsHost& app)
    : fkqt::DetailsDialog(parent, app) {
  setWindowTitle(trui("Details"));
  resize(502, 186);
  setMinimumSize(200, 0);
  tableView_ = new DetailsTable(this);
  setWidget(tableView_);
  attach();
}

} // namespace fkqt::se
