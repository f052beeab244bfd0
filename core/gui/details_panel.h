#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/gui/fennikin_gui_object.h"

namespace core {
class Fennikin;
}

namespace core::gui {

class DetailsPanelView {
public:
  virtual ~DetailsPanelView() = default;
  // Read the rows again.
  virtual void refresh() {}
};

// The first selected file beside its group's reference, one row per column of the current result
// table but the check mark. Its view changes whenever the details window is rebuilt.
class DetailsPanel : public FennikinGUIObject<DetailsPanelView> {
public:
  struct Line {
    std::string title;
    // The selected file's text, and the reference's ("---" when the selected file is the
    // reference or nothing is selected).
    std::string selected;
    std::string reference;
  };

  explicit DetailsPanel(Fennikin& app);

  std::size_t row_count() const { return lines_.size(); }
  // std::out_of_range past the end.
  const Line& row(std::size_t index) const { return lines_.at(index); }

protected:
  void _view_updated() override { refresh(); }
  void dupes_selected() override { refresh(); }

private:
  void refresh();

  Fennikin* app_;
  std::vector<Line> lines_;
};

} // namespace core::gui
