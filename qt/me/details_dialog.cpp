/*
 * Builds a details dialog whose whole content is one table, which is in place before attach() is
 * called.
 */
#include "qt/me/details_dialog.h"

#include "qt/details_table.h"
#include "qt/ui_text.h"

namespace fkqt::me {

DetailsDialog::DetailsDialog(QMainWindow& parent, ResultsHost& app)
    : fkqt::DetailsDialog(parent, app) {
  setWindowTitle(trui("Details"));
  resize(502, 295);
  setMinimumSize(250, 250);
  tableView_ = new DetailsTable(this);
  setWidget(tableView_);
  attach();
}

} // namespace fkqt::me
