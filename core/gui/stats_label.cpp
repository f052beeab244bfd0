#include "core/gui/stats_label.h"

#include "core/app/fennikin.h"

namespace core::gui {

// Each new results page binds its own label.
StatsLabel::StatsLabel(Fennikin& app) : FennikinGUIObject(app, /*multibind=*/true), app_(&app) {}

std::string StatsLabel::display() const {
  return app_->stat_line();
}

} // namespace core::gui
