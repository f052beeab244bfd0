/*
 * Drives core::Group through its life: matches come in, files join once paired with every member,
 * then the reference, the order and the members change while percentage and matches must follow.
 * The fixture hands out one file object per letter, so groups, matches and expectations in a test
 * all refer to the same pointers. Table tests empty that map before each case because they set
 * is_ref on the files. The last test runs the same changes on a group set as a clique and on one
 * built pair by pair, and compares the two after each step.
 */
#include "core/grouping/group.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace {

using core::FilePtr;
using core::Group;
using core::Match;

// Files named by one letter; nothing touches the disk.
class GroupTest : public testing::Test {
protected:
  // The first request for a letter makes its file and later ones return the same pointer, which
  // the pointer comparisons in the tests rely on. A flag set on it, such as is_ref, stays until
  // files_ is cleared.
  FilePtr file(char name) {
    auto& f = files_[name];
    if (!f)
      f = std::make_shared<core::File>(tscommon::Path(std::string("/g/") + name));
    return f;
  }
  // The order of the letters matters: A-B and B-A are different matches to a group.
  Match match(char a, char b, int percentage = 100) { return Match{file(a), file(b), percentage}; }

  // "ABC": the members in order, by name.
  static std::string members(const Group& g) {
    std::string out;
    for (const FilePtr& f : g)
      out += f->name();
    return out;
  }

  // A group of `names` in that order, every pair matched at 100.
  Group full_group(const std::string& names) {
    // Pairs are given by first letter, so each file completes its pairing after the ones before
    // it: "ABC" gives A-B, A-C, B-C, and C joins at B-C. The check on the members guards the order
    // that the callers build on.
    Group g;
    for (size_t i = 0; i < names.size(); ++i)
      for (size_t j = i + 1; j < names.size(); ++j)
        g.add_match(match(names[i], names[j]));
    EXPECT_EQ(members(g), names);
    return g;
  }

  std::map<char, FilePtr> files_;
};

TEST_F(GroupTest, FileJoinsAtTheMatchThatCompletesItsPairingWithAllMembers) {
  Group g;
  g.add_match(match('A', 'B'));
  EXPECT_EQ(members(g), "AB");
  g.add_match(match('A', 'C'));
  EXPECT_EQ(members(g), "AB") << "C has not matched B yet";
  // D meets A while C is still outside. That pairing is remembered, but once C joins D needs C
  // too, so B-D alone does not let it in.
  g.add_match(match('D', 'A'));
  g.add_match(match('C', 'B'));
  EXPECT_EQ(members(g), "ABC");
  g.add_match(match('B', 'D'));
  EXPECT_EQ(members(g), "ABC") << "D has not matched C";
  g.add_match(match('D', 'C'));
  EXPECT_EQ(members(g), "ABCD");
  EXPECT_EQ(g.ref(), file('A'));
  ASSERT_EQ(g.dupes().size(), 3u);
  EXPECT_EQ(g.dupes()[0], file('B'));
  EXPECT_TRUE(g.contains(file('D').get()));
  // D-A keeps its place from before D was a member: the list follows arrival, not joining.
  std::string received;
  for (const Match& m : g.matches())
    received += std::string(m.first->name()) + std::string(m.second->name()) + " ";
  EXPECT_EQ(received, "AB AC DA CB BD DC ") << "in the order received";
}

TEST_F(GroupTest, BothOrdersOfAPairAreKeptButARepeatedMatchIsNot) {
  Group g;
  g.add_match(match('A', 'B', 90));
  g.add_match(match('A', 'B', 90));
  g.add_match(match('B', 'A', 90));
  EXPECT_EQ(g.matches().size(), 2u);
  // With A as the reference, either A-B or B-A may be the answer, so only the two files are
  // checked and not their sides.
  auto m = g.get_match_of(*file('B'));
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->involves(file('A').get()) && m->involves(file('B').get()));
}

TEST_F(GroupTest, EmptyGroupHasNoRefNoDupesAndZeroPercentage) {
  Group g;
  EXPECT_TRUE(g.empty());
  EXPECT_EQ(g.ref(), nullptr);
  EXPECT_TRUE(g.dupes().empty());
  EXPECT_EQ(g.percentage(), 0);
  EXPECT_FALSE(g.prioritize([](core::File&) { return tscommon::SortValue(0); }));
}

TEST_F(GroupTest, DiscardMatchesDropsMatchesWithNonMembersAndForgetsCandidates) {
  Group g = full_group("AB");
  g.add_match(match('A', 'C', 80));
  g.add_match(match('D', 'E', 70));
  // Both A-C, with one member, and D-E, with none, must go; only A-B has both files in the group.
  auto removed = g.discard_matches();
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_EQ(g.matches().size(), 1u);
  EXPECT_TRUE(g.matches().contains(match('A', 'B')));
  // C was a candidate that had matched A; with the candidates gone, matching B is not enough.
  g.add_match(match('B', 'C'));
  EXPECT_EQ(members(g), "AB");
}

TEST_F(GroupTest, GetMatchOf) {
  Group g;
  g.add_match(match('A', 'B', 90));
  g.add_match(match('A', 'C', 85));
  g.add_match(match('B', 'C', 70));
  EXPECT_FALSE(g.get_match_of(*file('A'))) << "the reference has no match of its own";
  // C's match is the one with the reference A, at 85, not B-C at 70.
  EXPECT_EQ(g.get_match_of(*file('C'))->percentage, 85);
  EXPECT_EQ(g.get_match_of(*file('B'))->percentage, 90);
  EXPECT_FALSE(g.get_match_of(*file('Z')));
}

TEST_F(GroupTest, PercentageIsTheFlooredMeanOfTheRefMatchesAndFollowsChanges) {
  Group g;
  g.add_match(match('A', 'B', 90));
  g.add_match(match('A', 'C', 85));
  g.add_match(match('B', 'C', 70));
  // (90 + 85) / 2 is 87.5, floored to 87; B-C does not count as it leaves out the reference A.
  EXPECT_EQ(g.percentage(), 87);
  ASSERT_TRUE(g.switch_ref(file('C')));
  EXPECT_EQ(g.percentage(), 77) << "(85 + 70) / 2 once C is the reference";
  ASSERT_TRUE(g.get_match_of(*file('B')));
  EXPECT_EQ(g.get_match_of(*file('B'))->percentage, 70);
  // Removing A takes A-B and A-C with it. B-C at 70 is left as the only match, so the mean is 70.
  g.remove_dupe(file('A').get());
  EXPECT_EQ(g.percentage(), 70);
  EXPECT_EQ(g.matches().size(), 1u);
}

TEST_F(GroupTest, CopiesDoNotShareCachedMatches) {
  auto g = std::make_unique<Group>(full_group("ABC"));
  // Asking for the percentage and a match first fills whatever the group caches, so the copy is
  // taken from a group in that state. The original is then destroyed, and a copy still pointing
  // into it would read freed memory.
  EXPECT_EQ(g->percentage(), 100);
  ASSERT_TRUE(g->get_match_of(*file('B')));
  Group copy = *g;
  g.reset();
  EXPECT_EQ(copy.percentage(), 100);
  EXPECT_EQ(copy.get_match_of(*file('C'))->second, file('C'));
}

TEST_F(GroupTest, SwitchRef) {
  Group g = full_group("ABCD");
  EXPECT_TRUE(g.switch_ref(file('C')));
  EXPECT_EQ(members(g), "CABD") << "the others keep their order";
  EXPECT_FALSE(g.switch_ref(file('Z')));
  EXPECT_EQ(members(g), "CABD");
  // The flag is set on C, the current reference, after the group was made, so switch_ref must look
  // at it when called.
  file('C')->is_ref = true;
  EXPECT_FALSE(g.switch_ref(file('B'))) << "a reference-folder reference stays";
  EXPECT_EQ(members(g), "CABD");
}

TEST_F(GroupTest, RemoveDupe) {
  // "ABC" starts with three matches. Removing B with discarding leaves A-C alone, and without it
  // all three stay although B is gone. A group is emptied when fewer than two files are left or
  // when those left are all from reference folders.
  struct Case {
    const char* name;
    std::string members;
    std::string ref_folder_files;
    char removed;
    bool discard;
    std::string members_after;
    size_t matches_after;
  } cases[] = {
      {"group of two empties", "AB", "", 'B', true, "", 0},
      {"the reference can go", "ABC", "", 'A', true, "BC", 1},
      {"matches of the file are dropped", "ABC", "", 'B', true, "AC", 1},
      {"matches stay when not discarding", "ABC", "", 'B', false, "AC", 3},
      {"two reference-folder files left empty it", "ABC", "AC", 'B', true, "", 0},
      {"one non-reference file left keeps it", "ABC", "A", 'B', true, "AC", 1},
      {"a non-member changes nothing", "ABC", "", 'Z', true, "ABC", 3},
  };
  for (const Case& c : cases) {
    // New files for each case, or the is_ref flags of the case before would carry over.
    files_.clear();
    Group g = full_group(c.members);
    for (char name : c.ref_folder_files)
      file(name)->is_ref = true;
    g.remove_dupe(file(c.removed).get(), c.discard);
    EXPECT_EQ(members(g), c.members_after) << c.name;
    EXPECT_EQ(g.matches().size(), c.matches_after) << c.name;
    EXPECT_EQ(g.size(), c.members_after.size()) << c.name;
  }
}

TEST_F(GroupTest, RemoveDupeThatEmptiesAlsoForgetsCandidates) {
  Group g = full_group("AB");
  g.add_match(match('A', 'C'));
  g.remove_dupe(file('B').get());
  EXPECT_TRUE(g.empty());
  g.add_match(match('A', 'B'));
  // Had A-C survived the emptying, this match would complete C's pairing and the group would be
  // "ABC".
  g.add_match(match('B', 'C'));
  EXPECT_EQ(members(g), "AB") << "C's pairing with A from before the emptying counts for nothing";
}

TEST_F(GroupTest, LargeGroupAnswersMembershipAndMatchesThroughRemovals) {
  // Past the size where membership and matches are looked up by index rather than by a scan.
  const std::string names = "ABCDEFGHIJKLMNOPQRSTUVWX";
  // 24 files give 24 * 23 / 2 = 276 matches. Removing ten leaves 14 members and 14 * 13 / 2 = 91
  // matches, so an index kept beside the lists must follow each removal.
  Group g = full_group(names);
  EXPECT_EQ(g.matches().size(), names.size() * (names.size() - 1) / 2);
  g.add_match(match('A', 'B'));
  EXPECT_EQ(g.matches().size(), names.size() * (names.size() - 1) / 2) << "no repeat";
  for (char gone : std::string("BDFHJLNPRT"))
    g.remove_dupe(file(gone).get());
  EXPECT_EQ(members(g), "ACEGIKMOQSUVWX");
  for (char name : names)
    EXPECT_EQ(g.contains(file(name).get()), members(g).find(name) != std::string::npos) << name;
  EXPECT_EQ(g.matches().size(), 14u * 13u / 2);
  EXPECT_TRUE(g.matches().contains(match('A', 'X')));
  EXPECT_FALSE(g.matches().contains(match('A', 'B')));
  // A newcomer must still match every member, now including the later ones.
  for (char name : members(g))
    if (name != 'X')
      g.add_match(match(name, 'Z'));
  // Z has matched 13 of the 14 members here; X is the one still lacking.
  EXPECT_FALSE(g.contains(file('Z').get()));
  g.add_match(match('X', 'Z'));
  EXPECT_TRUE(g.contains(file('Z').get()));
}

TEST_F(GroupTest, Prioritize) {
  // Keys and tie-breakers by file name; ranks give each letter a key value.
  struct Case {
    const char* name;
    std::string members;
    std::string ref_folder_files;
    // Letters left out rank 0, so {{'D', 1}} makes A, B and C equal and puts D last.
    std::map<char, int> rank;
    // Letters the tie-breaker prefers, best last; empty means no tie-breaker.
    std::string preferred;
    std::string members_after;
    // The value prioritize returns, which is not the same as a new order: in the last case the
    // tie-breaker picks C, switch_ref refuses because A is from a reference folder, and the answer
    // is still true.
    bool changed;
  } cases[] = {
      {"a duplicate ranked first moves to the front",
       "ABC",
       "",
       {{'A', 2}, {'B', 3}, {'C', 1}},
       "",
       "CAB",
       true},
      {"equal keys keep the order", "ABC", "", {}, "", "ABC", false},
      {"already in order", "ABC", "", {{'A', 1}, {'B', 2}, {'C', 3}}, "", "ABC", false},
      {"a reference-folder file stays first whatever the key",
       "ABC",
       "B",
       {{'A', 1}, {'B', 9}, {'C', 0}},
       "",
       "BCA",
       true},
      {"the tie-breaker picks among equal keys", "ABCD", "", {{'D', 1}}, "C", "CABD", true},
      {"the tie-breaker walk stops at the first other key",
       "ABCD",
       "",
       {{'C', 1}, {'D', 1}},
       "D",
       "ABCD",
       false},
      {"the tie-breaker's candidate can be replaced again", "ABCD", "", {}, "BD", "DABC", true},
      {"a refused switch still counts as a change", "ABC", "A", {}, "C", "ABC", true},
  };
  for (const Case& c : cases) {
    files_.clear();
    Group g = full_group(c.members);
    for (char name : c.ref_folder_files)
      file(name)->is_ref = true;
    auto key = [&](core::File& f) {
      auto it = c.rank.find(f.name()[0]);
      return tscommon::SortValue(it == c.rank.end() ? 0 : it->second);
    };
    core::TieBreaker tie_breaker;
    if (!c.preferred.empty()) {
      // True means that `other` replaces the candidate. With "BD" and equal keys, B replaces A, C
      // is turned down, and D replaces B because it stands later in the string, giving "DABC".
      tie_breaker = [&](core::File& candidate, core::File& other) {
        return c.preferred.find(other.name()[0]) != std::string::npos &&
               (c.preferred.find(candidate.name()[0]) == std::string::npos ||
                c.preferred.find(other.name()[0]) > c.preferred.find(candidate.name()[0]));
      };
    }
    EXPECT_EQ(g.prioritize(key, tie_breaker), c.changed) << c.name;
    EXPECT_EQ(members(g), c.members_after) << c.name;
  }
}

TEST_F(GroupTest, PrioritizeAsksTheKeyOncePerMemberAndTheTieBreakerInOrder) {
  Group g = full_group("ABC");
  int key_calls = 0;
  std::string asked;
  g.prioritize(
      [&](core::File&) {
        ++key_calls;
        return tscommon::SortValue(0);
      },
      [&](core::File& candidate, core::File& other) {
        // Saying yes each time makes B the candidate after the first question and C after the
        // second, so C ends up in front.
        asked += std::string(candidate.name()) + std::string(other.name()) + " ";
        return true;
      });
  EXPECT_EQ(key_calls, 3);
  EXPECT_EQ(asked, "AB BC ") << "the candidate comes first and follows the answers";
  EXPECT_EQ(members(g), "CAB");
}

// A clique must answer as the same group built from one match per pair would, through every
// change the results make.
TEST_F(GroupTest, CliqueAnswersAsItsPairsWouldThroughChanges) {
  using Row = std::tuple<std::string, std::string, int>;
  // Collects into a set because a clique need not list its matches in the order the pairs were
  // given. The size check against match_count() also catches a match reported twice.
  auto all_matches = [](const Group& g) {
    std::set<Row> out;
    g.for_each_match([&](const Match& m) {
      out.insert(Row{std::string(m.first->name()), std::string(m.second->name()), m.percentage});
    });
    EXPECT_EQ(out.size(), g.match_count());
    return out;
  };
  auto same = [&](const Group& clique, const Group& pairs, const char* step) {
    EXPECT_EQ(members(clique), members(pairs)) << step;
    EXPECT_EQ(clique.percentage(), pairs.percentage()) << step;
    EXPECT_EQ(all_matches(clique), all_matches(pairs)) << step;
    for (const FilePtr& f : pairs) {
      const auto a = clique.get_match_of(*f);
      const auto b = pairs.get_match_of(*f);
      // Stops this comparison when only one side has a match, before the empty one would be
      // dereferenced. It leaves just the lambda, so the later steps still run.
      ASSERT_EQ(a.has_value(), b.has_value()) << step << " " << f->name();
      if (a) {
        EXPECT_EQ(*a, *b) << step << " " << f->name();
      }
    }
  };
  // Each step starts from what the one before left, so their order matters: ABCD, then ABCDE,
  // CABDE, DCABE, DCAE, DCE, DC and finally empty.
  const std::vector<std::pair<const char*, std::function<void(Group&)>>> steps = {
      {"joined by a match per member",
       [&](Group& g) {
         for (char m : std::string("ABCD"))
           g.add_match(match(m, 'E', 80));
       }},
      {"a pair given again changes nothing", [&](Group& g) { g.add_match(match('B', 'C', 90)); }},
      {"prioritized",
       [&](Group& g) {
         g.prioritize([](core::File& f) { return tscommon::SortValue(f.name() == "C" ? 0 : 1); });
       }},
      {"another reference", [&](Group& g) { g.switch_ref(file('D')); }},
      {"a member removed", [&](Group& g) { g.remove_dupe(file('B').get()); }},
      {"a member removed, matches later",
       [&](Group& g) {
         // With false, A's matches outlive A until discard_matches drops them; a clique has to end
         // up the same by this route.
         g.remove_dupe(file('A').get(), false);
         g.discard_matches();
       }},
      {"down to one pair", [&](Group& g) { g.remove_dupe(file('E').get()); }},
      {"emptied", [&](Group& g) { g.remove_dupe(file('C').get()); }},
  };
  Group clique;
  clique.set_clique({file('A'), file('B'), file('C'), file('D')}, 90);
  Group pairs;
  for (const char* pair : {"AB", "AC", "AD", "BC", "BD", "CD"})
    pairs.add_match(match(pair[0], pair[1], 90));
  same(clique, pairs, "made");
  for (const auto& [name, change] : steps) {
    change(clique);
    change(pairs);
    same(clique, pairs, name);
  }
  EXPECT_TRUE(clique.empty());
  Group fresh;
  // One match is enough to make set_clique refuse: a clique can't be laid over a group already in
  // use.
  fresh.add_match(match('A', 'B'));
  EXPECT_THROW(fresh.set_clique({file('C'), file('D')}, 100), std::logic_error);
}

} // namespace
