#pragma once

#include "qt/details_dialog.h"

namespace fkqt::me {

// The details dialog of the Music mode.
class DetailsDialog : public fkqt::DetailsDialog {
  Q_OBJECT

public:
  DetailsDialog(QMainWindow& parent, ResultsHost& app);
};

} // namespace fkqt::me
