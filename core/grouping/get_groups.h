#pragma once

#include <cstdint>
#include <vector>

#include "core/grouping/group.h"
#include "core/grouping/match.h"

namespace core {

// Turns matches into groups: strongest matches first, each file claimed by the first group that
// receives one of its matches, then again over the matches that no group could use. Reorders
// `matches`. Running out of memory keeps the groups built so far.
std::vector<GroupPtr> get_groups(std::vector<Match>& matches);

// A match between two files given by their positions in a file list (`first` before `second`),
// with the rank of what led to it: among matches of equal percentage, higher ranks come first.
struct RankedMatch {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  int percentage = 0;
  std::uint32_t rank = 0;
};

// Files (positions, ascending) every pair of which matches at `percentage` under `rank`, the
// earlier file first, except the pairs of two reference-folder files: files alike in everything
// a scan compares.
struct Clique {
  std::vector<std::uint32_t> members;
  int percentage = 0;
  std::uint32_t rank = 0;
};

// The groups get_groups makes of the matches and of every pair of every clique, walked by
// percentage (highest first), then rank (highest first), then positions. A clique none of whose
// members is in a match walked before or among its pairs becomes its group in one step, without a
// record per pair (Group::set_clique); any other clique is grouped pair by pair. Pairs of a
// clique must not also be among the matches.
std::vector<GroupPtr> get_groups(const std::vector<FilePtr>& files,
                                 std::vector<RankedMatch> matches,
                                 const std::vector<Clique>& cliques);

} // namespace core
