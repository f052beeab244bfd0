#include "core/grouping/get_groups.h"

#include "core/grouping/flat_hash.h"
#include "tscommon/log.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <tuple>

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

// The group that first received a match of each file, as indexes into a level's groups.
class Claims {
public:
  // Offers the match to the group its files decide, making a new group when neither is claimed.
  void walk(const Match& match, std::vector<GroupPtr>& groups) {
    const std::uint32_t* claim_first = claims_.find(match.first.get());
    const std::uint32_t* claim_second = claims_.find(match.second.get());
    std::uint32_t group_index;
    if (claim_first && claim_second) {
      if (*claim_first != *claim_second)
        return;
      group_index = *claim_first;
    } else if (claim_first) {
      group_index = *claim_first;
      claims_.try_emplace(match.second.get(), group_index);
    } else if (claim_second) {
      group_index = *claim_second;
      claims_.try_emplace(match.first.get(), group_index);
    } else {
      group_index = static_cast<std::uint32_t>(groups.size());
      groups.push_back(std::make_shared<Group>());
      claims_.try_emplace(match.first.get(), group_index);
      claims_.try_emplace(match.second.get(), group_index);
    }
    groups[group_index]->add_match(match);
  }

  // The clique's group: its pairs walked one by one would make the group of its lowest reference
  // file and all its other files, in their order, and claim all of them for it. None of them may
  // be claimed yet.
  void walk(const Clique& clique, const std::vector<FilePtr>& files,
            std::vector<GroupPtr>& groups) {
    const auto group_index = static_cast<std::uint32_t>(groups.size());
    std::vector<FilePtr> members;
    members.reserve(clique.members.size());
    bool has_ref = false;
    for (std::uint32_t position : clique.members) {
      const FilePtr& file = files[position];
      claims_.try_emplace(file.get(), group_index);
      if (file->is_ref && has_ref)
        continue;
      has_ref = has_ref || file->is_ref;
      members.push_back(file);
    }
    auto group = std::make_shared<Group>();
    group->set_clique(std::move(members), clique.percentage);
    groups.push_back(std::move(group));
  }

private:
  detail::FlatMap<const File*, std::uint32_t> claims_;
};

// Trims the level's groups to their members and collects the orphans.
void trim(Level& level) {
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
}

// One walk over `matches` with fresh claims, then the trimming of the groups it built.
Level group_level(std::vector<Match>& matches) {
  sort_by_percentage(matches);
  Level level;
  try {
    Claims claims;
    for (const Match& match : matches)
      claims.walk(match, level.groups);
  } catch (const std::bad_alloc&) {
    tscommon::log::warning("Memory Overflow. Groups: %d", static_cast<int>(level.groups.size()));
  }
  trim(level);
  return level;
}

// Walk order: percentage, then rank, both highest first, then positions.
bool walks_before(int percentage_a, std::uint32_t rank_a, int percentage_b, std::uint32_t rank_b) {
  return percentage_a != percentage_b ? percentage_a > percentage_b : rank_a > rank_b;
}

// The first pair of the clique in walk order: its first file with the next one, or with its first
// file from outside reference folders when both are reference-folder files.
std::pair<std::uint32_t, std::uint32_t> first_pair(const Clique& clique,
                                                   const std::vector<FilePtr>& files) {
  const std::uint32_t first = clique.members[0];
  for (size_t i = 1; i < clique.members.size(); ++i) {
    if (!files[first]->is_ref || !files[clique.members[i]]->is_ref)
      return {first, clique.members[i]};
  }
  return {first, first};
}

bool has_pair(const Clique& clique, const std::vector<FilePtr>& files) {
  return clique.members.size() >= 2 &&
         std::any_of(clique.members.begin(), clique.members.end(),
                     [&](std::uint32_t position) { return !files[position]->is_ref; });
}

// Groups the clique pair by pair: a match walked before or among its pairs involves one of its
// files, whose claim may then go to another group.
void expand(const Clique& clique, const std::vector<FilePtr>& files,
            std::vector<RankedMatch>& matches) {
  for (size_t i = 0; i < clique.members.size(); ++i) {
    for (size_t k = i + 1; k < clique.members.size(); ++k) {
      const std::uint32_t a = clique.members[i], b = clique.members[k];
      if (files[a]->is_ref && files[b]->is_ref)
        continue;
      matches.push_back({a, b, clique.percentage, clique.rank});
    }
  }
}

// Each level starts a group from its first orphan, so the orphans shrink at every level; a loop
// rather than recursion keeps long chains of levels off the stack.
std::vector<GroupPtr> more_levels(Level level) {
  std::vector<GroupPtr> groups = std::move(level.groups);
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

} // namespace

std::vector<GroupPtr> get_groups(std::vector<Match>& matches) {
  return more_levels(group_level(matches));
}

std::vector<GroupPtr> get_groups(const std::vector<FilePtr>& files,
                                 std::vector<RankedMatch> matches,
                                 const std::vector<Clique>& cliques) {
  constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> clique_of(files.size(), none);
  std::vector<const Clique*> whole;
  for (std::uint32_t c = 0; c < cliques.size(); ++c) {
    if (!has_pair(cliques[c], files))
      continue;
    for (std::uint32_t position : cliques[c].members)
      clique_of[position] = c;
  }
  std::vector<bool> entangled(cliques.size(), false);
  for (const RankedMatch& m : matches) {
    for (std::uint32_t position : {m.first, m.second}) {
      const std::uint32_t c = clique_of[position];
      if (c != none && !walks_before(cliques[c].percentage, cliques[c].rank, m.percentage, m.rank))
        entangled[c] = true;
    }
  }
  for (std::uint32_t c = 0; c < cliques.size(); ++c) {
    if (!has_pair(cliques[c], files))
      continue;
    if (entangled[c])
      expand(cliques[c], files, matches);
    else
      whole.push_back(&cliques[c]);
  }
  clique_of = {};

  auto walk_key = [](const RankedMatch& m) {
    return std::tuple(-m.percentage, ~m.rank, m.first, m.second);
  };
  std::sort(matches.begin(), matches.end(),
            [&](const RankedMatch& a, const RankedMatch& b) { return walk_key(a) < walk_key(b); });
  std::vector<
      std::pair<std::tuple<int, std::uint32_t, std::uint32_t, std::uint32_t>, const Clique*>>
      clique_steps;
  clique_steps.reserve(whole.size());
  for (const Clique* clique : whole) {
    const auto [a, b] = first_pair(*clique, files);
    clique_steps.push_back({std::tuple(-clique->percentage, ~clique->rank, a, b), clique});
  }
  std::sort(clique_steps.begin(), clique_steps.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

  Level level;
  try {
    Claims claims;
    auto step = clique_steps.begin();
    for (const RankedMatch& m : matches) {
      const auto key = walk_key(m);
      for (; step != clique_steps.end() && step->first < key; ++step)
        claims.walk(*step->second, files, level.groups);
      claims.walk(Match{files[m.first], files[m.second], m.percentage}, level.groups);
    }
    for (; step != clique_steps.end(); ++step)
      claims.walk(*step->second, files, level.groups);
  } catch (const std::bad_alloc&) {
    tscommon::log::warning("Memory Overflow. Groups: %d", static_cast<int>(level.groups.size()));
  }
  matches = {};
  trim(level);
  return more_levels(std::move(level));
}

} // namespace core
