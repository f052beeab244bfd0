// Name scans group classes of files with equal words without pairing every file: their results
// must be those of pairing every file, matching and grouping the pairs one by one.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "core/files/file.h"
#include "core/grouping/get_groups.h"
#include "core/grouping/group.h"
#include "core/matching/word_matching.h"
#include "core/matching/words.h"
#include "core/results/results_file.h"
#include "core/se/scanner_se.h"
#include "core/selection/ignore_list.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "tscommon/log.h"
#include "tscommon/util.h"

namespace {

using core::File;
using core::FilePtr;
using core::GroupPtr;
using core::Match;
using core::ScanType;
using testing_support::TempDir;

// Tags come from the name: the artist is its first word, the title the rest.
std::pair<std::string, std::string> tags_of(const File& file) {
  // The extension goes first, so that it cannot end up in the title: "song cover.jpg" gives the
  // artist "song" and the title "cover", while "song - cover.jpg" gives "song" and "- cover".
  const std::string base(tscommon::rem_file_ext(file.name()));
  const size_t space = base.find(' ');
  // A name of one word has no title, which gives the tag scan files with an empty field.
  if (space == std::string::npos)
    return {base, ""};
  return {base.substr(0, space), base.substr(space + 1)};
}

// Makes the scanner's key function and tie breaker public, so that pairwise() can prioritize with
// the very functions the scan uses. It also answers tag requests from the file name through
// tags_of(), which pairwise() calls too, so both sides see equal tags and the files on disk need
// no metadata.
class OpenScanner : public core::se::ScannerSE {
public:
  using core::se::ScannerSE::_key_func;
  using core::se::ScannerSE::_tie_breaker;

protected:
  std::string _tag_text(File& file, std::string_view tag) const override {
    const auto [artist, title] = tags_of(file);
    // A tag other than the two known ones reads as empty.
    return tag == "artist" ? artist : tag == "title" ? title : std::string();
  }
};

// The pairwise algorithm run to completion: every pair that shares a word scored, the matches
// filtered, grouped and prioritized.
std::vector<GroupPtr> pairwise(OpenScanner& scanner, const std::vector<FilePtr>& files,
                               const core::IgnoreList& ignore_list, size_t& discarded) {
  // The words have to be on the files before getmatches() compares them. How a name is split
  // follows the scan type: one list of words, or one list for each field.
  for (const FilePtr& f : files) {
    const std::string base(tscommon::rem_file_ext(f->name()));
    if (scanner.scan_type == ScanType::Filename) {
      f->words = core::getwords(base);
    } else if (scanner.scan_type == ScanType::Tag) {
      const auto [artist, title] = tags_of(*f);
      // Artist and title stay separate fields instead of being joined into one list of words.
      f->words = core::FieldList{core::getwords(artist), core::getwords(title)};
    } else {
      f->words = core::getfields(base);
    }
  }
  std::vector<Match> matches =
      core::getmatches(files, scanner.min_match_percentage, scanner.match_similar_words,
                       scanner.word_weighting, scanner.scan_type == ScanType::FieldsNoOrder);
  // Filtering comes before grouping, because a pair dropped here must not hold a group together. A
  // pair goes if its extensions differ while kinds may not mix, if either file is gone from disk,
  // if both are reference files, or if the pair is ignored.
  std::erase_if(matches, [&](const Match& m) {
    return (!scanner.mix_file_kind && m.first->extension() != m.second->extension()) ||
           !m.first->path().exists() || !m.second->path().exists() ||
           (m.first->is_ref && m.second->is_ref) ||
           ignore_list.AreIgnored(m.first->path().str(), m.second->path().str());
  });
  // Collects each file with at least one match left, once however many matches it has, so that the
  // discarded ones can be counted by subtraction.
  std::unordered_set<const File*> matched;
  for (const Match& m : matches) {
    matched.insert(m.first.get());
    matched.insert(m.second.get());
  }
  std::vector<GroupPtr> groups = core::get_groups(matches);
  // Discarded files are those that matched but ended up in no group: with 5 matched files and one
  // group of 3, 2 are discarded. This must be counted before the erase below, or the members of
  // groups made up of reference files would count as discarded too.
  discarded = matched.size();
  for (const GroupPtr& g : groups)
    discarded -= g->size();
  std::erase_if(groups, [](const GroupPtr& g) {
    return std::all_of(g->begin(), g->end(), [](const FilePtr& f) { return f->is_ref; });
  });
  // Describing the groups compares the order of their files, so the expected groups need the same
  // prioritizing as the scanned ones.
  for (const GroupPtr& g : groups)
    g->prioritize([&](File& f) { return scanner._key_func(f); },
                  [&](File& a, File& b) { return scanner._tie_breaker(a, b); });
  return groups;
}

using MatchRow = std::tuple<const File*, const File*, int>;
using GroupRow = std::tuple<std::vector<FilePtr>, int, std::vector<MatchRow>, std::set<MatchRow>>;

// Turns groups into plain values that EXPECT_EQ can compare. Files are compared by pointer, which
// works because both algorithms get the same File objects. The order of groups, of files and of
// the dupes' matches counts; the full set of matches goes into a std::set, so the order in which a
// group lists them does not.
std::vector<GroupRow> describe(const std::vector<GroupPtr>& groups) {
  std::vector<GroupRow> out;
  for (const GroupPtr& g : groups) {
    std::vector<MatchRow> of_dupes;
    for (const FilePtr& dupe : g->dupes()) {
      const auto m = g->get_match_of(*dupe);
      // A dupe without a match of its own gives a row of null pointers and -1, so its absence is
      // compared as well instead of being skipped.
      of_dupes.emplace_back(m ? m->first.get() : nullptr, m ? m->second.get() : nullptr,
                            m ? m->percentage : -1);
    }
    std::set<MatchRow> all;
    g->for_each_match([&](const Match& m) {
      all.insert({m.first.get(), m.second.get(), m.percentage});
    });
    out.emplace_back(g->ordered(), g->percentage(), std::move(of_dupes), std::move(all));
  }
  return out;
}

// Names from a small vocabulary, so that classes are large and words common; some files in
// reference folders, some gone before the scan, some pairs ignored, sizes equal or not.
TEST(WordScan, GivesTheResultsOfPairingEveryFile) {
  // "color" and "colour" differ by one letter, which gives match_similar_words something to act
  // on.
  const std::vector<std::string> vocabulary = {"song", "cover", "folder", "a",
                                               "b",    "color", "colour", "live"};
  const std::vector<std::string> extensions = {"jpg", "JPG", "txt"};
  // The seed is fixed, so that a round number printed on failure can be found again by running the
  // test once more.
  std::mt19937 rng(7);
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  int whole_cliques = 0;
  for (int round = 0; round < 80; ++round) {
    TempDir dir;
    std::vector<FilePtr> files;
    std::set<std::string> taken;
    // Every fourth round draws 8 to 147 files, the others 8 to 47. Repeated paths are skipped
    // below, so a round may hold fewer.
    const size_t count = 8 + pick(round % 4 == 0 ? 140 : 40);
    // Between 2 and all 8 words are in use. The fewer there are, the more files share equal names.
    const size_t vocabulary_size = 2 + pick(vocabulary.size() - 1);
    for (size_t i = 0; i < count; ++i) {
      std::string name;
      const size_t words = 1 + pick(3);
      for (size_t w = 0; w < words; ++w) {
        if (w > 0)
          name += pick(3) == 0 ? " - " : " ";
        name += vocabulary[pick(vocabulary_size)];
      }
      name += "." + extensions[pick(extensions.size())];
      const bool ref = pick(6) == 0;
      const std::string relative = (ref ? "ref" : "d") + std::to_string(pick(30)) + "/" + name;
      // A path drawn twice is one file and must be listed once. The first draw is always kept, so
      // files is not empty and the pick(files.size()) calls below do not divide by zero.
      if (!taken.insert(relative).second)
        continue;
      files.push_back(std::make_shared<File>(dir.create_file(relative, pick(2) ? "x" : "xy")));
      files.back()->is_ref = ref;
    }
    // Removes up to two files after their File objects were made. The same file may be drawn
    // twice; the second removal then fails without effect.
    for (size_t gone = pick(3); gone > 0; --gone)
      std::remove(files[pick(files.size())]->path().str().c_str());
    core::IgnoreList ignore_list;
    // Up to three pairs are ignored, and a pair may consist of one file twice.
    for (size_t pairs = pick(4); pairs > 0; --pairs)
      ignore_list.Ignore(files[pick(files.size())]->path().str(),
                         files[pick(files.size())]->path().str());

    OpenScanner scanner;
    const ScanType types[] = {ScanType::Filename, ScanType::Fields, ScanType::FieldsNoOrder,
                              ScanType::Tag};
    scanner.scan_type = types[pick(4)];
    const int minimums[] = {0, 50, 67, 80, 100};
    scanner.min_match_percentage = minimums[pick(5)];
    scanner.word_weighting = pick(2) == 0;
    scanner.match_similar_words = pick(3) == 0;
    scanner.mix_file_kind = pick(2) == 0;

    size_t expected_discarded = 0;
    // Both algorithms work on the same files, ignore list and settings, so a difference can come
    // only from how they match and group.
    const auto expected = describe(pairwise(scanner, files, ignore_list, expected_discarded));
    const std::vector<GroupPtr> groups = scanner.get_dupe_groups(files, &ignore_list);
    ASSERT_EQ(describe(groups), expected) << "round " << round;
    EXPECT_EQ(scanner.discarded_file_count(), expected_discarded) << "round " << round;
    // The match limit keeps its default here, and no round may come near enough to lose files to
    // it.
    EXPECT_EQ(scanner.left_out_file_count(), 0u);
    for (const GroupPtr& g : groups)
      whole_cliques += g->clique().empty() ? 0 : 1;
  }
  // Guards the test itself: if hardly any group were kept as a clique, the rounds would pass
  // without having exercised the grouping by classes.
  EXPECT_GT(whole_cliques, 40);
}

// Five files of one name and one file that shares four of their five words: all six form one
// group, unless the match limit cuts the pairs of the odd one; that is then said, not silent.
TEST(WordScan, TheMatchLimitLeavesOutFilesAndSaysSo) {
  TempDir dir;
  std::vector<FilePtr> files;
  for (int i = 0; i < 5; ++i)
    files.push_back(
        std::make_shared<File>(dir.create_file("d" + std::to_string(i) + "/a b c d e.txt")));
  const FilePtr odd = std::make_shared<File>(dir.create_file("a b c d f.txt"));
  files.push_back(odd);
  // The pairs among the five equal names do not use up the limit: even with a limit of 0 their
  // group of 5 stands, and what gets lost is the odd file.
  struct Case {
    size_t limit;
    size_t group_size;
    size_t left_out;
    size_t discarded;
  } cases[] = {
      {core::MATCH_LIMIT, 6, 0, 0},
      // Pairs of classes are cut while scoring them...
      {0, 5, 1, 0},
      // ... and pairs of files once their records fill the limit.
      {3, 5, 1, 1},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case keeps the warning of one limit from being found under the
    // next.
    testing_support::LogCapture log;
    core::se::ScannerSE scanner;
    scanner.match_limit = c.limit;
    const std::vector<GroupPtr> groups = scanner.get_dupe_groups(files);
    ASSERT_EQ(groups.size(), 1u) << c.limit;
    EXPECT_EQ(groups[0]->size(), c.group_size) << c.limit;
    EXPECT_EQ(scanner.left_out_file_count(), c.left_out) << c.limit;
    EXPECT_EQ(scanner.discarded_file_count(), c.discarded) << c.limit;
    const std::string warning =
        "Match limit of " + std::to_string(c.limit) +
        " matches reached: 1 files that had more matches were left out of the groups";
    // Checks both directions: the warning appears when a file was left out and stays away when
    // none was.
    EXPECT_EQ(log.has(warning), c.left_out > 0) << c.limit;
  }
}

// A results file holds every pair of a group, those its class stands for included.
TEST(WordScan, ResultsFilesHoldThePairsOfAClass) {
  TempDir dir;
  std::vector<FilePtr> files;
  for (int i = 0; i < 4; ++i)
    files.push_back(
        std::make_shared<File>(dir.create_file("d" + std::to_string(i) + "/cover.jpg")));
  files.push_back(std::make_shared<File>(dir.create_file("cover art.jpg")));
  core::se::ScannerSE scanner;
  // "cover" and "cover art" share one word of two, so the minimum is lowered to let the fifth file
  // join the group.
  scanner.min_match_percentage = 60;
  const std::vector<GroupPtr> groups = scanner.get_dupe_groups(files);
  ASSERT_EQ(groups.size(), 1u);
  ASSERT_EQ(groups[0]->size(), 5u);
  const std::string xml = core::format_results_xml(groups);
  size_t matches = 0;
  // The space after the tag name keeps longer element names that start the same way out of the
  // count.
  for (size_t at = xml.find("<match "); at != std::string::npos; at = xml.find("<match ", at + 1))
    ++matches;
  // Five files make 5 * 4 / 2 = 10 pairs: 6 among the four equal names and 4 with "cover art".
  EXPECT_EQ(matches, 10u) << xml;
}

} // namespace
