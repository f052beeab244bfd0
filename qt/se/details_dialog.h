#pragma once

#include "qt/details_dialog.h"

namespace fkqt::se {

// The details dialog of the Standard mode.
class DetailsDialog : public fkqt::DetailsDialog {
  Q_OBJECT

public:
  DetailsDialog(QMainWindow& parent, ResultsHost& app);
};

} // namespace fkqt::se
