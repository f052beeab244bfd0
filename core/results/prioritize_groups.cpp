/*
 * Reorders the visible groups by a caller's key and, where the reference changes, adjusts marks
 * and totals for the two files involved instead of recounting.
 */
#include "core/results/results.h"

namespace core {

std::size_t Results::reprioritize(const KeyFunc& key) {
  std::size_t changed = 0;
  for (const GroupPtr& group : visible_groups()) {
    const FilePtr former = group->ref();
    if (!group->prioritize(key))
      continue;
    ++changed;
    const FilePtr promoted = group->ref();
    if (promoted == former)
      continue;
    // Until now the promoted file was a duplicate of this group.
    const bool was_markable = !promoted->is_ref && !hidden_by_filter(promoted.get());
    Markable::_remove_mark_flag(promoted);
    // Must follow the reorder: a group's current reference is never markable.
    if (_is_markable(former))
      adjust_totals(1, former->size());
    if (was_markable)
      adjust_totals(-1, -promoted->size());
  }
  if (changed != 0) {
    groups_sorted_ = false;
    invalidate_dupes();
    is_modified_ = true;
  }
  return changed;
}

} // namespace core
