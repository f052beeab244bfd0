/*
 * Maps an application mode to its own details dialog class and constructs it with the page and
 * host.
 */
#include "qt/details_dialog_factory.h"

#include "qt/me/details_dialog.h"
#include "qt/pe/details_dialog.h"
#include "qt/se/details_dialog.h"

namespace fkqt {

DetailsDialog* makeDetailsDialog(core::AppMode mode, QMainWindow& page, ResultsHost& app) {
  switch (mode) {
  case core::AppMode::Standard:
    return new se::DetailsDialog(page, app);
  case core::AppMode::Music:
    return new me::DetailsDialog(page, app);
  case core::AppMode::Picture:
    return new pe::DetailsDialog(page, app);
  }
  // Reached only when no case matches; the caller then gets null.
  return nullptr;
}

} // namespace fkqt
