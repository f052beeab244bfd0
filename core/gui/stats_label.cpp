#include "core/gui/stats_label.h"

#include "core/app/fennikin.h"

namespace core::gui {

StatsLabel::StatsLabel(Fennikin& app) : FennikinGUIObject(app), app_(&app) {}

std::string StatsLabel::display() const {
  return app_->stat_line();
}

} // namespace core::gui
