#pragma once

#include <string>

#include "core/gui/fennikin_gui_object.h"

namespace core {
class Fennikin;
}

namespace core::gui {

class StatsLabelView {
public:
  virtual ~StatsLabelView() = default;
  // Read display() again.
  virtual void refresh() {}
};

// The statistics line under the result table.
class StatsLabel : public FennikinGUIObject<StatsLabelView> {
public:
  explicit StatsLabel(Fennikin& app);

  // The coordinator's statistics line.
  std::string display() const;

protected:
  void _view_updated() override { view().refresh(); }
  void results_changed() override { view().refresh(); }
  void results_changed_but_keep_selection() override { view().refresh(); }
  void marking_changed() override { view().refresh(); }

private:
  Fennikin* app_;
};

} // namespace core::gui
