/*
 * Checks the word index and the matcher built on it, using files that exist only in memory and get
 * their words set directly. A list of files becomes an index from each word to the ascending
 * positions of the files holding it. Common words are then thinned out, similar words may be
 * merged, and keys are popped newest first to pair the files left under them. The early tests run
 * these steps one at a time on small tables. The later ones run getmatches whole, covering its
 * progress reports, cancellation and memory shortage, and compare it on seeded random input with
 * simpler ways of finding the same matches.
 */
#include "core/matching/word_matching.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace core {
namespace {

FilePtr make_file(const std::string& name) {
  return std::make_shared<File>(tscommon::Path("/test/" + name));
}

// Sets the words up front, so the name serves only as a label in the expected rows. The overload
// above leaves them unset, which makes getmatches derive them from the name.
FilePtr make_file(const std::string& name, Words words) {
  FilePtr file = make_file(name);
  file->words = std::move(words);
  return file;
}

// Files named f0, f1, ... with the given words.
std::vector<FilePtr> files_with_words(const std::vector<WordList>& words) {
  // The number in the name equals the position in the list, so a set such as {0, 2} in an index
  // built from these files means f0 and f2.
  std::vector<FilePtr> files;
  for (size_t i = 0; i < words.size(); ++i)
    files.push_back(make_file("f" + std::to_string(i), words[i]));
  return files;
}

using MatchRow = std::tuple<std::string, std::string, int>;

// Flattens matches into plain values that compare by content and print readably on failure. Order
// is kept, so a comparison of rows also checks which file comes first in a pair and which pair
// comes first in the list.
std::vector<MatchRow> rows(const std::vector<Match>& matches) {
  std::vector<MatchRow> result;
  for (const Match& m : matches)
    result.emplace_back(std::string(m.first->name()), std::string(m.second->name()), m.percentage);
  return result;
}

std::vector<std::string> names(const std::vector<FilePtr>& files) {
  std::vector<std::string> result;
  for (const FilePtr& f : files)
    result.emplace_back(f->name());
  return result;
}

// The description is an owned string because the callback receives only a view, which need not
// outlive the call.
struct Report {
  int progress;
  std::string desc;
};

// A job that records what it is told and cancels once `cancel_when` answers true.
class RecordingJob {
public:
  // The callback captures this, so a recorder must stay where it was built. An empty cancel_when
  // counts as false, and the job then runs to its end.
  explicit RecordingJob(std::function<bool(const Report&)> cancel_when = {})
      : job_(1, [this, cancel_when](int progress, std::string_view desc) {
          // The report is stored before the question is asked, so after a cancellation the last
          // entry is the one that caused it. Returning true tells the job to go on.
          reports.push_back({progress, std::string(desc)});
          return !(cancel_when && cancel_when(reports.back()));
        }) {}
  tscommon::Job& job() { return job_; }
  std::vector<Report> reports;

private:
  // Declared after reports so that the vector already exists when the job, whose callback writes
  // to it, is built.
  tscommon::Job job_;
};

TEST(BuildWordDict, KeysInFirstSeenOrderWithFilesAscending) {
  auto files = files_with_words({{"b", "a"}, {"c", "b", "b"}, {"a"}});
  files.push_back(make_file("fields", FieldList{{"d"}, {"a"}}));
  files.push_back(make_file("unset"));
  files.push_back(files[0]); // the same file twice is indexed once

  // Tracing the input: f0 brings b and a, f1 adds c, f2 adds nothing new, and the words of both
  // fields go into the same index, adding d. The repeated b in f1 yields one entry.
  const WordIndex index = build_word_dict(files);
  EXPECT_EQ(index.keys(), (std::vector<std::string_view>{"b", "a", "c", "d"}));
  EXPECT_EQ(names(index.files_of("a")), (std::vector<std::string>{"f0", "f2", "fields"}));
  EXPECT_EQ(names(index.files_of("b")), (std::vector<std::string>{"f0", "f1"}));
  EXPECT_EQ(names(index.files_of("d")), (std::vector<std::string>{"fields"}));
  // Six entries were passed and five remain: the repeated f0 is dropped, while the file with unset
  // words keeps its position although no key leads to it.
  EXPECT_EQ(index.files().size(), 5u);
}

TEST(BuildWordDict, ReportsEveryHundredFiles) {
  std::vector<WordList> words(250, WordList{"w"});
  RecordingJob recorder;
  build_word_dict(files_with_words(words), recorder.job());
  std::vector<std::string> descs;
  for (const Report& r : recorder.reports)
    descs.push_back(r.desc);
  // The last report comes at the end of the list even though 250 is no multiple of a hundred.
  EXPECT_EQ(descs, (std::vector<std::string>{"Prepared 0/250 files", "Prepared 100/250 files",
                                             "Prepared 200/250 files", "Prepared 250/250 files"}));
}

TEST(WordIndex, KeepsSetsSortedAndPopsNewestFirst) {
  WordIndex index(files_with_words({{}, {}, {}}));
  // Keys are added out of order and with a repeat: x receives 2, 0 and 2 again, and must end up as
  // {0, 2}.
  index.add("x", 2);
  index.add("y", 1);
  index.add("x", 0);
  index.add("x", 2);
  EXPECT_EQ(*index.find("x"), (WordIndex::FileSet{0, 2}));
  index.add("z", 0);
  EXPECT_TRUE(index.remove("z"));
  EXPECT_FALSE(index.remove("z"));
  index.replace("y", {2, 0, 2});
  EXPECT_EQ(*index.find("y"), (WordIndex::FileSet{0, 2}));
  // Age goes by when a key was first added. x got files after y was created, yet y is still the
  // newest.
  EXPECT_EQ(index.pop_newest().first, "y");
  EXPECT_EQ(index.pop_newest().first, "x");
  EXPECT_TRUE(index.empty());
  // Three files give positions 0 to 2, so 3 is refused.
  EXPECT_THROW(index.add("x", 3), std::out_of_range);
}

// With a threshold of 3, a word held by exactly three files already counts as common, as the
// second case shows. A file stays under a common key only if it has no uncommon word: in the first
// case f0 has a and f1 has b, so x keeps f2 and f3.
TEST(ReduceCommonWords, CommonKeysKeepOnlyFilesMadeOfCommonWords) {
  const struct {
    const char* name;
    std::vector<WordList> files;
    std::vector<std::string_view> keys;
    std::vector<std::pair<std::string_view, WordIndex::FileSet>> sets;
  } cases[] = {
      {"files with an uncommon word leave the common key",
       {{"x", "a"}, {"x", "b"}, {"x"}, {"x"}},
       {"x", "a", "b"},
       {{"x", {2, 3}}}},
      {"a key left without files goes", {{"x", "a"}, {"x", "b"}, {"x", "c"}}, {"a", "b", "c"}, {}},
      // x shrinks below the threshold on the way, yet stays common for the files of y.
      {"commonness is decided before any set shrinks",
       {{"x", "y"}, {"x", "y"}, {"x", "a"}, {"y", "b"}},
       {"x", "y", "a", "b"},
       {{"x", {0, 1}}, {"y", {0, 1}}}},
      {"keys below the threshold are untouched",
       {{"x", "a"}, {"x", "b"}},
       {"x", "a", "b"},
       {{"x", {0, 1}}}},
  };
  for (const auto& c : cases) {
    WordIndex index = build_word_dict(files_with_words(c.files));
    reduce_common_words(index, 3);
    EXPECT_EQ(index.keys(), c.keys) << c.name;
    // An empty list of sets checks the keys alone, as when x disappears altogether.
    for (const auto& [word, set] : c.sets)
      EXPECT_EQ(*index.find(word), set) << c.name << ": " << word;
  }
}

// Length decides before position: color is indexed last of its three spellings and still absorbs
// the other two, taking over their files. Position only breaks ties between keys of equal length.
TEST(MergeSimilarWords, MergesIntoTheShortestKey) {
  const struct {
    const char* name;
    std::vector<WordList> files;
    std::vector<std::string_view> keys;
    std::pair<std::string_view, WordIndex::FileSet> merged;
  } cases[] = {
      {"color absorbs colour and colours",
       {{"colours"}, {"colour"}, {"color"}, {"other"}},
       {"color", "other"},
       {"color", {0, 1, 2}}},
      {"equal lengths go in index order", {{"abcdx"}, {"abcdy"}}, {"abcdx"}, {"abcdx", {0, 1}}},
      {"equal lengths go in index order, reversed",
       {{"abcdy"}, {"abcdx"}},
       {"abcdy"},
       {"abcdy", {0, 1}}},
      {"nothing similar", {{"apple"}, {"pear"}}, {"apple", "pear"}, {"apple", {0}}},
  };
  for (const auto& c : cases) {
    WordIndex index = build_word_dict(files_with_words(c.files));
    merge_similar_words(index);
    EXPECT_EQ(index.keys(), c.keys) << c.name;
    EXPECT_EQ(*index.find(c.merged.first), c.merged.second) << c.name;
  }
}

TEST(MergeSimilarWords, MergesAtMostAHundredBestKeys) {
  // 101 keys of seven letters are all 0.83 alike to abcde: the hundred greatest are merged, the
  // least is left alone.
  std::vector<WordList> words = {{"abcde"}};
  // The count ends both loops, since the outer one has no bound on the letter: three full rounds
  // of 26 and 23 more make 101 keys, stopping at abcdedw. The likeness is five shared letters
  // counted twice over twelve in all, 10/12.
  for (char x = 'a'; words.size() < 102; ++x)
    for (char y = 'a'; y <= 'z' && words.size() < 102; ++y)
      words.push_back({std::string("abcde") + x + y});
  WordIndex index = build_word_dict(files_with_words(words));
  merge_similar_words(index);
  // With equal likeness the alphabetically greater key wins, so abcdeaa is the one left over. The
  // merged set holds the file of abcde itself plus the hundred absorbed.
  EXPECT_EQ(index.keys(), (std::vector<std::string_view>{"abcde", "abcdeaa"}));
  EXPECT_EQ(index.find("abcde")->size(), 101u);
}

TEST(GetMatch, ScoresTheWordsInTheGivenOrder) {
  const FilePtr a = make_file("a", WordList{"b", "a"});
  const FilePtr b = make_file("b", WordList{"a", "b"});
  const Match m = get_match(a, b);
  EXPECT_EQ(m.first, a);
  EXPECT_EQ(m.second, b);
  // The same two words in another order lose one point, which keeps them apart from an exact 100.
  // Unset words score 0 here, as get_match does not fill them in from the name.
  EXPECT_EQ(m.percentage, 99);
  EXPECT_EQ(get_match(a, make_file("unset")).percentage, 0);
}

// A score is twice the shared words over the words of both files: {x, a} and {a} give 2/3, rounded
// to 67. In the last case key c pairs f0 with f2 first. Key b then adds f0 with f1 and f1 with f2,
// skipping the pair already met, and a has nothing new.
TEST(Getmatches, PairsFilesThatShareAKey) {
  const struct {
    const char* name;
    std::vector<WordList> files;
    int min_match_percentage;
    std::vector<MatchRow> expected;
  } cases[] = {
      {"newest key first", {{"a"}, {"a"}, {"b"}, {"b"}}, 0, {{"f2", "f3", 100}, {"f0", "f1", 100}}},
      {"a pair met under two keys is scored once",
       {{"a", "b"}, {"a", "b"}},
       0,
       {{"f0", "f1", 100}}},
      {"the earlier file comes first", {{"x", "a"}, {"a"}}, 0, {{"f0", "f1", 67}}},
      {"files without a shared word are not compared", {{"a"}, {"b"}}, 0, {}},
      {"below the minimum is dropped",
       {{"a", "b"}, {"a", "c"}, {"a", "b"}},
       60,
       {{"f0", "f2", 100}}},
      {"each pair once across keys",
       {{"a", "b", "c"}, {"a", "b"}, {"b", "c"}},
       0,
       {{"f0", "f2", 80}, {"f0", "f1", 80}, {"f1", "f2", 50}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rows(getmatches(files_with_words(c.files), c.min_match_percentage)), c.expected)
        << c.name;
}

TEST(Getmatches, PassesTheFlagsToTheScore) {
  // Weighting counts letters in place of words: abc is shared, so 2 * 3 of 8 letters give 75,
  // where unweighted words would give 67.
  const auto weighted = files_with_words({{"abc", "de"}, {"abc"}});
  EXPECT_EQ(rows(getmatches(weighted, 0, false, /*weight_words=*/true)),
            (std::vector<MatchRow>{{"f0", "f1", 75}}));

  // Compared in place, c meets {a, b} and nothing agrees, yet a minimum of 0 keeps the pair with
  // its score of 0. Ignoring field order lets each field find its equal.
  const auto fields = std::vector<FilePtr>{make_file("x", FieldList{{"c"}, {"a", "b"}}),
                                           make_file("y", FieldList{{"a", "b"}, {"c"}})};
  EXPECT_EQ(rows(getmatches(fields)), (std::vector<MatchRow>{{"x", "y", 0}}));
  EXPECT_EQ(rows(getmatches(fields, 0, false, false, /*no_field_order=*/true)),
            (std::vector<MatchRow>{{"x", "y", 100}}));
}

TEST(Getmatches, SimilarWordsShareTheMergedKey) {
  // Without merging, the two files have no key in common and are never paired. With it they meet
  // under color, and the score also takes color and colour as one word: 2 of 4 words, 50.
  const auto files = files_with_words({{"color", "x"}, {"colour", "y"}});
  EXPECT_TRUE(getmatches(files).empty());
  EXPECT_EQ(rows(getmatches(files, 0, /*match_similar_words=*/true)),
            (std::vector<MatchRow>{{"f0", "f1", 50}}));
}

TEST(Getmatches, OnlyUnsetWordsComeFromTheName) {
  // Names in a non-Latin script have no words of their own; their extensions must not make them
  // duplicates of each other.
  const FilePtr japan =
      make_file("\xe6\x97\xa5\xe6\x9c\xac.txt", getwords("\xe6\x97\xa5\xe6\x9c\xac"));
  const FilePtr china =
      make_file("\xe4\xb8\xad\xe5\x9b\xbd.txt", getwords("\xe4\xb8\xad\xe5\x9b\xbd"));
  // Words that are set but empty must stay empty. Were they refilled from the name, both files
  // would gain txt and match on it.
  EXPECT_TRUE(getmatches({japan, china}).empty());
  EXPECT_EQ(japan->words, Words{WordList{}});

  const FilePtr first = make_file("Hello World.txt");
  const FilePtr second = make_file("hello-world.TXT");
  EXPECT_EQ(getmatches({first, second}).size(), 1u);
  EXPECT_EQ(first->words, (Words{WordList{"hello", "world", "txt"}}));
}

TEST(Getmatches, CommonWordsNoLongerPairEveryFile) {
  // The word track is held by 62 files. Each numbered one also has a number no other file has, so
  // it leaves the common key, and only the two bare names remain to be paired.
  std::vector<FilePtr> files;
  for (int i = 1; i <= 60; ++i)
    files.push_back(make_file("Track " + std::to_string(i)));
  files.push_back(make_file("track"));
  files.push_back(make_file("TRACK"));
  EXPECT_EQ(rows(getmatches(files)), (std::vector<MatchRow>{{"track", "TRACK", 100}}));
}

TEST(Getmatches, SameFileTwiceIsNotMatchedWithItself) {
  // Both entries are one object, so the index holds it once and its key has no second file to
  // pair.
  const FilePtr file = make_file("x", WordList{"a"});
  EXPECT_TRUE(getmatches({file, file}).empty());
}

TEST(Getmatches, ReportsIndexingThenComparison) {
  RecordingJob recorder;
  getmatches(files_with_words({{"a"}, {"a"}, {"b"}}), 0, false, false, false, recorder.job());
  const std::vector<Report>& r = recorder.reports;
  ASSERT_FALSE(r.empty());
  // Finds the first report with the text, which matters because "0 matches found" is reported more
  // than once.
  const auto at = [&](std::string_view desc) {
    return std::find_if(r.begin(), r.end(), [&](const Report& x) { return x.desc == desc; });
  };
  ASSERT_NE(at("Prepared 3/3 files"), r.end());
  // Indexing ends at a quarter and comparison starts at a half of the whole progress.
  EXPECT_EQ(at("Prepared 3/3 files")->progress, 25);
  ASSERT_NE(at("0 matches found"), r.end());
  EXPECT_EQ(at("0 matches found")->progress, 50);
  // Newest key first: b has a single file, then a pairs the other two.
  EXPECT_EQ(r[r.size() - 2].desc, "0 matches found");
  EXPECT_EQ(r.back().desc, "1 matches found");
  EXPECT_EQ(r.back().progress, 100);
}

TEST(Getmatches, CancellationUnwindsFromEitherStep) {
  const auto files = files_with_words({{"a"}, {"a"}, {"b"}, {"b"}});
  // A minimum above 0 takes the matcher that skips hopeless pairs, which reports on its own.
  const struct {
    int min_match_percentage;
    std::string stop_at;
  } cases[] = {{0, "Prepared"}, {0, "1 matches found"}, {50, "2 matches found"}};
  // The texts are prefixes, so "Prepared" stops at the first indexing report. Key b gives the
  // first match and key a the second, so the last case cancels after both keys are done and must
  // still throw.
  for (const auto& c : cases) {
    RecordingJob recorder([&](const Report& r) { return r.desc.starts_with(c.stop_at); });
    EXPECT_THROW(getmatches(files, c.min_match_percentage, false, false, false, recorder.job()),
                 tscommon::JobCancelled)
        << c.stop_at;
    EXPECT_TRUE(recorder.reports.back().desc.starts_with(c.stop_at)) << c.stop_at;
  }
}

// Runs out of memory at the report with the given description.
class MemoryShortJob : public tscommon::Job {
public:
  explicit MemoryShortJob(std::string fail_at)
      : Job(1, [](int, std::string_view) { return true; }), fail_at_(std::move(fail_at)) {}
  // Throws in place of passing the report on, so the shortage arises inside getmatches, at a point
  // the test chooses by the text.
  void set_progress(int progress, std::string_view desc) override {
    if (desc == fail_at_)
      throw std::bad_alloc();
    Job::set_progress(progress, desc);
  }

private:
  std::string fail_at_;
};

TEST(Getmatches, RunningOutOfMemoryKeepsTheMatchesFound) {
  testing_support::LogCapture log;
  MemoryShortJob job("1 matches found");
  const auto matches = getmatches(files_with_words({{"a"}, {"a"}, {"b"}, {"b"}, {"c"}, {"c"}}), 0,
                                  false, false, false, job);
  // Key c is popped first and yields f4 with f5. The failure strikes at the report that follows,
  // leaving a and b in the index, which is the 2 in the warning.
  EXPECT_EQ(rows(matches), (std::vector<MatchRow>{{"f4", "f5", 100}}));
  EXPECT_EQ(log.warnings(),
            (std::vector<std::string>{"Memory Overflow. Matches: 1. Word dict: 2"}));
}

TEST(Getmatches, AgreesWithExplicitComparedSets) {
  // The compared sets are implicit in the matcher; this oracle keeps them as the plain sets of
  // files each file was first of, over the same index, and must find the same matches in the
  // same order.
  std::mt19937 random(7);
  // The engine's sequence is fixed by the standard and is reduced with a plain remainder, so a
  // seed gives the same files on every platform. The first two rounds draw from six words only,
  // which makes large sets that overlap heavily.
  const std::vector<std::string> vocabulary = {"a", "b", "c", "d", "e", "f", "g", "h",
                                               "i", "j", "k", "l", "m", "n", "o", "p"};
  for (int round = 0; round < 5; ++round) {
    std::vector<WordList> words;
    for (int i = 0; i < 150; ++i) {
      WordList w;
      const int count = 1 + static_cast<int>(random() % 4);
      for (int k = 0; k < count; ++k)
        w.push_back(vocabulary[random() % (round < 2 ? 6 : vocabulary.size())]);
      words.push_back(w);
    }
    const auto files = files_with_words(words);

    WordIndex index = build_word_dict(files);
    // The oracle must thin the index just as getmatches does before pairing, or it would expect
    // pairs that share only a common word.
    reduce_common_words(index, COMMON_WORD_THRESHOLD);
    std::vector<Match> expected;
    std::set<std::pair<const File*, const File*>> compared;
    while (!index.empty()) {
      // Sets are ascending, so ref always precedes other and a pair can't return reversed under a
      // later key. One direction in the compared set is therefore enough.
      const WordIndex::FileSet set = index.pop_newest().second;
      for (size_t r = 0; r < set.size(); ++r)
        for (size_t o = r + 1; o < set.size(); ++o) {
          const FilePtr& ref = index.files()[set[r]];
          const FilePtr& other = index.files()[set[o]];
          if (compared.insert({ref.get(), other.get()}).second)
            expected.push_back(get_match(ref, other));
        }
    }
    EXPECT_EQ(rows(getmatches(files)), rows(expected)) << "round " << round;
  }
}

TEST(Getmatches, MinimumOnlySkipsPairsBelowIt) {
  // Above a minimum of 0 the matcher leaves out pairs that cannot reach it without scoring them;
  // it must keep exactly the matches, in the same order, that scoring every pair keeps.
  std::mt19937 random(11);
  const std::vector<std::string> vocabulary = {"a",    "bb",  "ccc", "dddd", "e",   "ff",
                                               "ggg",  "h",   "ii",  "jjj",  "k",   "ll",
                                               "mmmm", "nnn", "o",   "pp",   "qqqq"};
  auto random_words = [&](size_t vocabulary_size) {
    WordList w;
    const int count = 1 + static_cast<int>(random() % 5);
    for (int k = 0; k < count; ++k)
      w.push_back(vocabulary[random() % vocabulary_size]);
    return w;
  };
  for (int round = 0; round < 6; ++round) {
    // Rounds 2 and 5 use files with two fields, one with the small vocabulary and one with the
    // full one, and compare them regardless of field order.
    const bool fields = round % 3 == 2;
    std::vector<FilePtr> files;
    for (int i = 0; i < 120; ++i) {
      const size_t size = round < 3 ? 5 : vocabulary.size();
      if (fields)
        files.push_back(
            make_file("f" + std::to_string(i), FieldList{random_words(size), random_words(size)}));
      else
        files.push_back(make_file("f" + std::to_string(i), random_words(size)));
    }
    for (const bool weight_words : {false, true}) {
      // A minimum of 0 keeps every scored pair, even those at 0, so filtering this list gives the
      // exact answer for any higher minimum.
      const std::vector<Match> all = getmatches(files, 0, false, weight_words, fields);
      // 67 sits on a rounded score, since two thirds is 66.7: a bound that cut off before rounding
      // would lose those pairs. 1 drops only the zeros, and 100 leaves no room for a differing
      // word.
      for (const int minimum : {1, 50, 67, 80, 100}) {
        std::vector<Match> expected;
        std::copy_if(all.begin(), all.end(), std::back_inserter(expected),
                     [&](const Match& m) { return m.percentage >= minimum; });
        EXPECT_EQ(rows(getmatches(files, minimum, false, weight_words, fields)), rows(expected))
            << "round " << round << ", weight_words " << weight_words << ", minimum " << minimum;
      }
    }
  }
}

} // namespace
} // namespace core
