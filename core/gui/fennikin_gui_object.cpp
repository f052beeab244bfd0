/*
 * Turns each coordinator message into a call of the virtual handler of the same name, so a model
 * reacts by overriding that handler; a value outside the listed cases calls nothing.
 */
#include "core/gui/fennikin_gui_object.h"

namespace core::gui {

void FennikinListener::dispatch(AppMessage message) {
  switch (message) {
  case AppMessage::results_changed:
    results_changed();
    return;
  case AppMessage::results_changed_but_keep_selection:
    results_changed_but_keep_selection();
    return;
  case AppMessage::dupes_selected:
    dupes_selected();
    return;
  case AppMessage::directories_changed:
    directories_changed();
    return;
  case AppMessage::marking_changed:
    marking_changed();
    return;
  case AppMessage::save_session:
    save_session();
    return;
  }
}

} // namespace core::gui
