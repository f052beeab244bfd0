#pragma once

#include <string>
#include <vector>

#include "tscommon/gui/gui_object.h"
#include "tscommon/gui/selectable_list.h"

namespace tscommon::gui {

// What a selectable list's view provides (a list view or a combo box). The view calls select() of
// the model when the user changes the selection in the widget.
class GUISelectableListView {
public:
  virtual ~GUISelectableListView() = default;
  // Show the model's current items, then its selection.
  virtual void refresh() {}
  // Make the widget's selection equal to the model's.
  virtual void update_selection() {}
};

// A selectable list that a view shows: refreshed whenever its contents change, its selection
// passed on whenever select() changes it.
class GUISelectableList : public SelectableList, public GUIObject<GUISelectableListView> {
public:
  explicit GUISelectableList(std::vector<std::string> items = {})
      : SelectableList(std::move(items)) {}

protected:
  // A derived list that reacts to the selection does its work first, then calls this.
  void _update_selection() override { view().update_selection(); }
  void _on_change() override { view().refresh(); }
  void _view_updated() override { view().refresh(); }
};

} // namespace tscommon::gui
