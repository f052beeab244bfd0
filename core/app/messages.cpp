/*
 * Maps each message to the text of its own enumerator, so the two must be renamed together.
 */
#include "core/app/messages.h"

namespace core {

const char* message_name(AppMessage message) {
  switch (message) {
  case AppMessage::results_changed:
    return "results_changed";
  case AppMessage::results_changed_but_keep_selection:
    return "results_changed_but_keep_selection";
  case AppMessage::dupes_selected:
    return "dupes_selected";
  case AppMessage::directories_changed:
    return "directories_changed";
  case AppMessage::marking_changed:
    return "marking_changed";
  case AppMessage::save_session:
    return "save_session";
  }
  // Without a default label above, compilers can warn when a new message lacks its case.
  return "unknown";
}

} // namespace core
