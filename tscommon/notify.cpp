#include "tscommon/notify.h"

#include <algorithm>

namespace tscommon::detail {

bool BroadcasterBase::has_listener(const ListenerBase& listener) const {
  return contains(&listener);
}

bool BroadcasterBase::contains(const ListenerBase* listener) const {
  return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

void BroadcasterBase::add(ListenerBase& listener) {
  if (!has_listener(listener))
    listeners_.push_back(&listener);
}

void BroadcasterBase::remove(const ListenerBase& listener) {
  std::erase(listeners_, &listener);
}

void BroadcasterBase::deliver(int message) {
  // Handlers connect and disconnect listeners, so the loop runs over a copy; a listener that left
  // meanwhile may already be destroyed, which is why it is looked up before being touched.
  const std::vector<ListenerBase*> snapshot = listeners_;
  for (ListenerBase* listener : snapshot) {
    if (contains(listener))
      listener->dispatch_number(message);
  }
}

} // namespace tscommon::detail
