#include "core/grouping/get_groups.h"
#include "tscommon/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <new>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <tuple>
#include <unistd.h>

namespace {

using core::FilePtr;
using core::GroupPtr;
using core::Match;

class GetGroupsTest : public testing::Test {
protected:
  FilePtr file(const std::string& name) {
    auto& f = files_[name];
    if (!f)
      f = std::make_shared<core::File>(tscommon::Path("/m/" + name));
    return f;
  }

  // "A-B 100, B-C 90": matches in that order.
  std::vector<Match> parse(const std::string& text) {
    std::vector<Match> out;
    std::istringstream in(text);
    std::string pair;
    int percentage;
    while (in >> pair >> percentage) {
      auto dash = pair.find('-');
      out.push_back(Match{file(pair.substr(0, dash)), file(pair.substr(dash + 1)), percentage});
      in >> std::ws;
      if (in.peek() == ',')
        in.get();
    }
    return out;
  }

  // "AB DC": the groups' members in order, groups separated by a space.
  static std::string describe(const std::vector<GroupPtr>& groups) {
    std::string out;
    for (const GroupPtr& g : groups) {
      if (!out.empty())
        out += ' ';
      for (const FilePtr& f : *g)
        out += f->name();
    }
    return out;
  }

  std::map<std::string, FilePtr> files_;
};

TEST_F(GetGroupsTest, Cases) {
  struct Case {
    const char* matches;
    const char* groups;
  } cases[] = {
      {"A-B 100, B-C 100, A-C 100", "ABC"},
      {"A-B 90, C-D 90, B-C 80", "AB CD"},
      {"A-B 100, B-C 90", "AB"},
      // C is claimed by the first group though it never joins it; D-C is an orphan.
      {"A-B 100, A-C 90, D-C 80", "AB DC"},
      // Sorted strongest first: C-D makes the first group.
      {"A-B 80, C-D 90", "CD AB"},
      // Equal percentages keep the given order.
      {"C-D 90, A-B 90", "CD AB"},
      {"A-B 100, B-A 100", "AB"},
      // Orphans of the orphans: G-H waits for a third level.
      {"A-B 100, A-C 90, A-E 90, C-D 80, E-F 70, D-G 60, G-H 50", "AB CD EF GH"},
      {"", ""},
  };
  for (const Case& c : cases) {
    files_.clear();
    auto matches = parse(c.matches);
    EXPECT_EQ(describe(core::get_groups(matches)), c.groups) << c.matches;
  }
}

TEST_F(GetGroupsTest, SortsTheCallersListAndTrimsTheGroups) {
  auto matches = parse("A-B 80, C-D 95, A-C 90, B-C 80, E-F 95");
  auto groups = core::get_groups(matches);
  std::vector<int> percentages;
  for (const Match& m : matches)
    percentages.push_back(m.percentage);
  EXPECT_EQ(percentages, (std::vector<int>{95, 95, 90, 80, 80}));
  EXPECT_EQ(matches[0].first, file("C")) << "stable among equals";
  ASSERT_EQ(describe(groups), "CD EF AB");
  // A-C and B-C were given to the first group, but A and B never joined it.
  EXPECT_EQ(groups[0]->matches().size(), 1u);
  EXPECT_EQ(groups[2]->matches().size(), 1u);
}

// The grouping as the algorithm reads, with plain containers, to check the fast one against.
class ReferenceGrouping {
public:
  static std::vector<std::vector<const core::File*>> run(std::vector<Match> matches) {
    std::vector<std::vector<const core::File*>> result;
    while (!matches.empty()) {
      std::stable_sort(matches.begin(), matches.end(),
                       [](const Match& a, const Match& b) { return a.percentage > b.percentage; });
      std::vector<Group> groups;
      std::map<const core::File*, size_t> claims;
      for (const Match& m : matches) {
        auto x = claims.find(m.first.get());
        auto y = claims.find(m.second.get());
        size_t g;
        if (x != claims.end() && y != claims.end()) {
          if (x->second != y->second)
            continue;
          g = x->second;
        } else if (x != claims.end() || y != claims.end()) {
          g = x != claims.end() ? x->second : y->second;
        } else {
          g = groups.size();
          groups.emplace_back();
        }
        claims.emplace(m.first.get(), g);
        claims.emplace(m.second.get(), g);
        groups[g].add(m);
      }
      std::set<const core::File*> grouped;
      for (const Group& g : groups)
        grouped.insert(g.ordered.begin(), g.ordered.end());
      // Orphans by group, each group's in the order it received them.
      std::vector<Match> orphans;
      for (const Group& g : groups) {
        for (const Match& m : g.matches) {
          if (!grouped.contains(m.first.get()) && !grouped.contains(m.second.get()))
            orphans.push_back(m);
        }
      }
      for (const Group& g : groups)
        result.push_back(g.ordered);
      if (groups.empty())
        break;
      matches = std::move(orphans);
    }
    return result;
  }

private:
  struct Group {
    std::vector<const core::File*> ordered;
    std::vector<Match> matches;
    std::map<const core::File*, std::set<const core::File*>> candidates;

    void add(const Match& m) {
      if (std::find(matches.begin(), matches.end(), m) != matches.end())
        return;
      matches.push_back(m);
      offer(m.first.get(), m.second.get());
      offer(m.second.get(), m.first.get());
    }
    void offer(const core::File* file, const core::File* other) {
      if (std::find(ordered.begin(), ordered.end(), file) != ordered.end())
        return;
      auto& c = candidates[file];
      c.insert(other);
      if (std::all_of(ordered.begin(), ordered.end(), [&](auto* m) { return c.contains(m); }))
        ordered.push_back(file);
    }
  };
};

// Checks `groups` against the reference and the invariants: members pairwise matched, no file in
// two groups, only matches between members kept.
void check_groups(const std::vector<GroupPtr>& groups, const std::vector<Match>& input,
                  const std::string& label) {
  std::set<std::pair<const core::File*, const core::File*>> matched;
  for (const Match& m : input) {
    matched.emplace(m.first.get(), m.second.get());
    matched.emplace(m.second.get(), m.first.get());
  }
  const auto expected = ReferenceGrouping::run(input);
  ASSERT_EQ(groups.size(), expected.size()) << label;
  std::set<const core::File*> seen;
  for (size_t g = 0; g < groups.size(); ++g) {
    const auto& group = *groups[g];
    ASSERT_GE(group.size(), 2u) << label;
    std::vector<const core::File*> members;
    for (const FilePtr& f : group) {
      members.push_back(f.get());
      EXPECT_TRUE(seen.insert(f.get()).second) << "a file in two groups, " << label;
    }
    EXPECT_EQ(members, expected[g]) << label << " group " << g;
    for (size_t i = 0; i < members.size(); ++i)
      for (size_t j = i + 1; j < members.size(); ++j)
        EXPECT_TRUE(matched.contains({members[i], members[j]})) << label;
    for (const Match& m : group.matches())
      EXPECT_TRUE(group.contains(m.first.get()) && group.contains(m.second.get())) << label;
  }
}

TEST_F(GetGroupsTest, RandomMatchesGiveCliquesThatNeverShareAFile) {
  std::mt19937 random(20240611);
  const int percentages[] = {60, 80, 90, 100};
  for (int round = 0; round < 400; ++round) {
    files_.clear();
    const int file_count = 4 + static_cast<int>(random() % 20);
    const int match_count = static_cast<int>(random() % 60);
    std::vector<Match> matches;
    for (int i = 0; i < match_count; ++i) {
      int a = static_cast<int>(random() % static_cast<unsigned>(file_count));
      int b = static_cast<int>(random() % static_cast<unsigned>(file_count));
      if (a != b)
        matches.push_back(
            Match{file(std::to_string(a)), file(std::to_string(b)), percentages[random() % 4]});
    }
    const auto input = matches;
    check_groups(core::get_groups(matches), input, "round " + std::to_string(round));
  }
}

TEST_F(GetGroupsTest, LargeCliquesAmongNoiseMatchTheReference) {
  // Cliques of 20 to 40 files, past the size where groups index their members and matches.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    files_.clear();
    std::vector<Match> matches;
    int next_file = 0;
    for (int clique = 0; clique < 3; ++clique) {
      const int size = 20 + static_cast<int>(random() % 21);
      const int first = next_file;
      next_file += size;
      for (int a = first; a < first + size; ++a)
        for (int b = a + 1; b < first + size; ++b)
          if (random() % 50 != 0) // a few missing pairs keep some files out
            matches.push_back(Match{file(std::to_string(a)), file(std::to_string(b)), 100});
    }
    for (int i = 0; i < 300; ++i) {
      int a = static_cast<int>(random() % static_cast<unsigned>(next_file));
      int b = static_cast<int>(random() % static_cast<unsigned>(next_file));
      if (a != b)
        matches.push_back(Match{file(std::to_string(a)), file(std::to_string(b)), 80});
    }
    // Pairs come in file order, as matchers give them; a shuffled clique would leave most of its
    // files waiting for a match that came before their last partner joined.
    const auto input = matches;
    auto groups = core::get_groups(matches);
    ASSERT_FALSE(groups.empty());
    EXPECT_GT(groups[0]->size(), 16u) << "round " << round;
    check_groups(groups, input, "round " + std::to_string(round));
  }
}

// Cliques grouped whole or pair by pair must give exactly the groups of their pairs walked one by
// one: random files (some from reference folders), random cliques and random matches between
// them, percentages and ranks drawn from few values so that ties and entangled cliques abound.
TEST(GetGroupsCliques, GiveTheGroupsOfTheirPairsWalkedOneByOne) {
  std::mt19937 rng(23);
  int whole = 0;
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 400; ++round) {
    const int count = 3 + pick(14);
    std::vector<FilePtr> files;
    for (int i = 0; i < count; ++i) {
      files.push_back(std::make_shared<core::File>(tscommon::Path("/c/" + std::to_string(i))));
      files.back()->is_ref = pick(5) == 0;
    }
    // Consecutive runs of shuffled positions form the cliques; the rest stay single.
    std::vector<std::uint32_t> order(files.size());
    std::iota(order.begin(), order.end(), 0u);
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<core::Clique> cliques;
    std::vector<int> clique_of(files.size(), -1);
    for (size_t i = 0; i < order.size();) {
      const size_t size = 1 + static_cast<size_t>(pick(6));
      core::Clique c{{}, 90 + 10 * pick(2), static_cast<std::uint32_t>(pick(3))};
      for (size_t k = i; k < std::min(order.size(), i + size); ++k) {
        c.members.push_back(order[k]);
        clique_of[order[k]] = static_cast<int>(cliques.size());
      }
      std::sort(c.members.begin(), c.members.end());
      i += size;
      if (pick(4) != 0)
        cliques.push_back(std::move(c));
      else
        for (std::uint32_t m : c.members)
          clique_of[m] = -1;
    }
    std::vector<core::RankedMatch> matches;
    for (std::uint32_t a = 0; a < files.size(); ++a)
      for (std::uint32_t b = a + 1; b < files.size(); ++b)
        if ((clique_of[a] < 0 || clique_of[a] != clique_of[b]) && pick(3) == 0)
          matches.push_back({a, b, 80 + 10 * pick(3), static_cast<std::uint32_t>(pick(3))});

    // The reference: every pair a match, in walk order.
    std::vector<core::RankedMatch> pairs = matches;
    for (const core::Clique& c : cliques)
      for (size_t i = 0; i < c.members.size(); ++i)
        for (size_t k = i + 1; k < c.members.size(); ++k)
          if (!files[c.members[i]]->is_ref || !files[c.members[k]]->is_ref)
            pairs.push_back({c.members[i], c.members[k], c.percentage, c.rank});
    std::sort(pairs.begin(), pairs.end(), [](const auto& x, const auto& y) {
      return std::tuple(-x.percentage, -static_cast<long>(x.rank), x.first, x.second) <
             std::tuple(-y.percentage, -static_cast<long>(y.rank), y.first, y.second);
    });
    std::vector<Match> walked;
    for (const core::RankedMatch& m : pairs)
      walked.push_back({files[m.first], files[m.second], m.percentage});
    const std::vector<GroupPtr> expected = core::get_groups(walked);
    const std::vector<GroupPtr> got = core::get_groups(files, matches, cliques);

    auto describe = [](const std::vector<GroupPtr>& groups) {
      std::vector<std::tuple<std::vector<FilePtr>, int,
                             std::set<std::tuple<const void*, const void*, int>>>>
          out;
      for (const GroupPtr& g : groups) {
        std::set<std::tuple<const void*, const void*, int>> all;
        g->for_each_match([&](const Match& m) {
          all.insert({m.first.get(), m.second.get(), m.percentage});
        });
        out.emplace_back(g->ordered(), g->percentage(), std::move(all));
      }
      return out;
    };
    ASSERT_EQ(describe(got), describe(expected)) << "round " << round;
    whole += static_cast<int>(std::count_if(
        got.begin(), got.end(), [](const GroupPtr& g) { return !g->clique().empty(); }));
  }
  EXPECT_GT(whole, 100) << "cliques grouped whole";
}

#if !defined(__SANITIZE_ADDRESS__)
// Runs in a child process. With the address space capped a little above what the process maps
// already, grouping runs out of memory part-way; every cap at which the walk stops must leave the
// groups built so far, whole, and one warning. Exits with 0 when some cap stopped the walk.
[[noreturn]] void group_under_capped_memory() {
  constexpr int cluster_count = 30000;
  std::vector<std::vector<FilePtr>> clusters(cluster_count);
  std::vector<Match> input;
  for (int c = 0; c < cluster_count; ++c) {
    for (int i = 0; i < 3; ++i) {
      clusters[static_cast<size_t>(c)].push_back(std::make_shared<core::File>(
          tscommon::Path("/m/" + std::to_string(c) + "/" + std::to_string(i))));
    }
    const auto& f = clusters[static_cast<size_t>(c)];
    input.push_back(Match{f[0], f[1], 100});
    input.push_back(Match{f[0], f[2], 100});
    input.push_back(Match{f[1], f[2], 100});
  }
  std::vector<std::string> warnings;
  tscommon::log::add_sink(
      [&](tscommon::log::Level, std::string_view message) { warnings.emplace_back(message); });
  auto fail = [](const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::_Exit(1);
  };

  int stopped_walks = 0;
  const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
  for (std::int64_t margin = 1 << 20; margin <= std::int64_t{1} << 30; margin *= 2) {
    auto matches = input;
    warnings.clear();
    warnings.reserve(4);
    std::ifstream statm("/proc/self/statm");
    std::int64_t mapped_pages = 0;
    statm >> mapped_pages;
    statm.close();
    const auto cap = static_cast<rlim_t>(mapped_pages * ::sysconf(_SC_PAGESIZE) + margin);
    const rlimit capped{cap, RLIM_INFINITY};
    std::vector<GroupPtr> groups;
    groups.reserve(cluster_count);
    bool raised = false;
    ::setrlimit(RLIMIT_AS, &capped);
    try {
      groups = core::get_groups(matches);
    } catch (const std::bad_alloc&) {
      raised = true; // outside the walk: sorting or trimming
    }
    ::setrlimit(RLIMIT_AS, &unlimited);
    if (raised)
      continue;
    if (warnings.empty())
      break; // enough memory for everything from here on
    if (warnings.size() != 1 ||
        warnings[0] != "Memory Overflow. Groups: " + std::to_string(groups.size()))
      fail("unexpected warnings, first: " + warnings[0]);
    if (groups.empty() || groups.size() >= cluster_count)
      fail("not a partial result: " + std::to_string(groups.size()) + " groups");
    // Equal percentages keep the input order: the groups are the first clusters, the last one
    // possibly stopped before its third file joined.
    for (size_t g = 0; g < groups.size(); ++g) {
      const auto& members = groups[g]->ordered();
      const auto& cluster = clusters[g];
      const bool whole = members == cluster;
      const bool cut = g + 1 == groups.size() && members.size() == 2 && members[0] == cluster[0] &&
                       members[1] == cluster[1];
      if (!whole && !cut)
        fail("group " + std::to_string(g) + " is not its cluster");
    }
    ++stopped_walks;
  }
  std::_Exit(stopped_walks > 0 ? 0 : 2);
}
#endif

TEST(GetGroupsDeathTest, RunningOutOfMemoryKeepsTheGroupsBuiltSoFar) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator ends the process instead of failing an allocation";
#else
  EXPECT_EXIT(group_under_capped_memory(), testing::ExitedWithCode(0), "");
#endif
}

} // namespace
