#pragma once

#include <vector>

#include "core/grouping/group.h"
#include "core/grouping/match.h"

namespace core {

// Turns matches into groups: strongest matches first, each file claimed by the first group that
// receives one of its matches, then again over the matches that no group could use. Reorders
// `matches`. Running out of memory keeps the groups built so far.
std::vector<GroupPtr> get_groups(std::vector<Match>& matches);

} // namespace core
