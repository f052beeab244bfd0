#pragma once

#include "qt/results_model.h"

namespace fkqt::me {

// The Music mode's columns of the results table.
class ResultsModel : public fkqt::ResultsModel {
  Q_OBJECT

public:
  ResultsModel(core::gui::ResultTable& table, const Preferences& prefs, ResultsView& view,
               QObject* parent = nullptr);
};

} // namespace fkqt::me
