#pragma once

#include "tscommon/notify.h"

namespace core {

// What the coordinator tells the GUI models that present its data. A message carries nothing: the
// listener reads what it shows again from the coordinator.
enum class AppMessage {
  // The result set was replaced or restructured.
  results_changed,
  // Duplicates were removed or a reference changed in the flat view; rows keep their positions.
  results_changed_but_keep_selection,
  // The selected duplicates changed.
  dupes_selected,
  // A root folder was added or removed, or the folder selection was loaded.
  directories_changed,
  // Marks changed.
  marking_changed,
  // The coordinator saved its state at shutdown; the result table saves its column layout.
  save_session,
};

// The message's name, for logs.
const char* message_name(AppMessage message);

// The coordinator, as its listeners see it.
using AppBroadcaster = tscommon::Broadcaster<AppMessage>;

} // namespace core
