#include "core/grouping/get_groups.h"

#include "core/grouping/flat_hash.h"
#include "tscommon/log.h"

#include <algorithm>
#include <array>
#include <new>

namespace core {

namespace {

// Highest percentage first; matches of equal percentage keep their order. Percentages are whole
// numbers from 0 to 100, so counting them sorts in linear time.
void sort_by_percentage(std::vector<Match>& matches) {
  constexpr int max_percentage = 100;
  const bool in_range = std::all_of(matches.begin(), matches.end(), [](const Match& m) {
    return m.percentage >= 0 && m.percentage <= max_percentage;
  });
  if (!in_range) {
    std::stable_sort(matches.begin(), matches.end(),
                     [](const Match& a, const Match& b) { return a.percentage > b.percentage; });
    return;
  }
  std::array<size_t, max_percentage + 2> start{};
  for (const Match& m : matches)
    ++start[static_cast<size_t>(max_percentage - m.percentage + 1)];
  for (size_t i = 1; i < start.size(); ++i)
    start[i] += start[i - 1];
  std::vector<Match> sorted(matches.size());
  for (Match& m : matches)
    sorted[start[static_cast<size_t>(max_percentage - m.percentage)]++] = std::move(m);
  matches.swap(sorted);
}

struct Level {
  std::vector<GroupPtr> groups;
  // Matches given to this level's groups whose files no group took: the next level's input.
  std::vector<Match> orphans;
};

// One walk over `matches` with fresh claims, then the trimming of the groups it built.
Level group_level(std::vector<Match>& matches) {
  sort_by_percentage(matches);
  Level level;
  try {
    // The group that first received a match of the file, as an index into level.groups.
    detail::FlatMap<const File*, std::uint32_t> claims;
    for (const Match& match : matches) {
      const std::uint32_t* claim_first = claims.find(match.first.get());
      const std::uint32_t* claim_second = claims.find(match.second.get());
      std::uint32_t group_index;
      if (claim_first && claim_second) {
        if (*claim_first != *claim_second)
          continue;
        group_index = *claim_first;
      } else if (claim_first) {
        group_index = *claim_first;
        claims.try_emplace(match.second.get(), group_index);
      } else if (claim_second) {
        group_index = *claim_second;
        claims.try_emplace(match.first.get(), group_index);
      } else {
        auto group = std::make_shared<Group>();
        group->add_match(match);
        group_index = static_cast<std::uint32_t>(level.groups.size());
        level.groups.push_back(std::move(group));
        claims.try_emplace(match.first.get(), group_index);
        claims.try_emplace(match.second.get(), group_index);
        continue;
      }
      level.groups[group_index]->add_match(match);
    }
  } catch (const std::bad_alloc&) {
    tscommon::log::warning("Memory Overflow. Groups: %d", static_cast<int>(level.groups.size()));
  }

  size_t member_count = 0;
  for (const GroupPtr& group : level.groups)
    member_count += group->size();
  detail::FlatSet<const File*> grouped;
  grouped.reserve(member_count);
  for (const GroupPtr& group : level.groups) {
    for (const FilePtr& file : *group)
      grouped.insert(file.get());
  }
  // Groups keep their matches in the order received, so the orphans come in a fixed order: by
  // group, then as the walk met them.
  for (const GroupPtr& group : level.groups) {
    for (Match& match : group->discard_matches()) {
      if (!grouped.contains(match.first.get()) && !grouped.contains(match.second.get()))
        level.orphans.push_back(std::move(match));
    }
  }
  return level;
}

} // namespace

std::vector<GroupPtr> get_groups(std::vector<Match>& matches) {
  Level level = group_level(matches);
  std::vector<GroupPtr> groups = std::move(level.groups);
  // Each level starts a group from its first orphan, so the orphans shrink at every level; a loop
  // rather than recursion keeps long chains of levels off the stack.
  while (!level.orphans.empty() && !groups.empty()) {
    std::vector<Match> orphans = std::move(level.orphans);
    level = group_level(orphans);
    if (level.groups.empty())
      break;
    groups.insert(groups.end(), std::make_move_iterator(level.groups.begin()),
                  std::make_move_iterator(level.groups.end()));
  }
  return groups;
}

} // namespace core
