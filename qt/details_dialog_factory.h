#pragma once

#include "core/app/app_mode.h"

class QMainWindow;

namespace fkqt {

class DetailsDialog;
class ResultsHost;

// The details dialog of `mode` for a new results page, owned by the page.
DetailsDialog* makeDetailsDialog(core::AppMode mode, QMainWindow& page, ResultsHost& app);

} // namespace fkqt
