#pragma once

// core/matching: pairing files that are alike: the words of names and tags and their scores, the
// word index and word matcher, and the contents matcher.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/files/file.h"
#include "core/grouping/match.h"
#include "core/matching/words.h"
#include "tscommon/job.h"

// Finding files whose words are alike without comparing every file with every other: files are
// only compared when they share a key of a word index.
namespace core {

// Files per progress report while indexing.
inline constexpr int JOB_REFRESH_RATE_FILES = 100;
// A word in this many files or more only leads to files made of such words alone.
inline constexpr std::size_t COMMON_WORD_THRESHOLD = 50;
// Matching stops once this many matches are retained.
inline constexpr std::size_t MATCH_LIMIT = 5'000'000;
// At most this many similar keys are merged into one key.
inline constexpr std::size_t SIMILAR_WORDS_LIMIT = 100;

// From word to the files whose words contain it. Keys keep the order in which they were created;
// files are positions in the (duplicate-free) file sequence the index was built over, each at most
// once per key, in ascending order, so that matching can take them lowest first.
class WordIndex {
public:
  using FileSet = std::vector<std::uint32_t>;

  explicit WordIndex(std::vector<FilePtr> files = {});
  WordIndex(WordIndex&&) = default;
  WordIndex& operator=(WordIndex&&) = default;

  const std::vector<FilePtr>& files() const { return files_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // In index order.
  std::vector<std::string_view> keys() const;
  bool contains(std::string_view word) const { return lookup_.contains(word); }
  // Null when the word is no key.
  const FileSet* find(std::string_view word) const;
  // The files of the key, empty when the word is no key; for callers that hold files, not
  // positions.
  std::vector<FilePtr> files_of(std::string_view word) const;

  // Adds the file (a position in files()) to the word's set, creating the key last on first sight.
  // Cheapest when positions come in ascending order, as they do while indexing.
  void add(std::string_view word, std::uint32_t file);
  // Replaces the set of an existing key, keeping the key's place. The set is sorted as it goes in.
  void replace(std::string_view word, FileSet files);
  // Adds the files of `source` to the set of `target` and removes `source`. Both must be keys.
  void merge(std::string_view target, std::string_view source);
  // False when the word was no key.
  bool remove(std::string_view word);
  // Removes the most recently created key and hands over its word and files. Not on an empty index.
  std::pair<std::string, FileSet> pop_newest();

private:
  struct Entry {
    std::string word;
    FileSet files;
    bool live = true;
  };

  Entry& entry(std::string_view word);
  // Indexes every file's words, reserving each set once its size is known.
  void index_files(tscommon::Job& j);
  friend WordIndex build_word_dict(const std::vector<FilePtr>& files, tscommon::Job& j);

  std::vector<FilePtr> files_;
  // A deque so that the words the lookup views stay where they are as entries are added.
  std::deque<Entry> entries_;
  std::unordered_map<std::string_view, std::size_t> lookup_;
  std::size_t size_ = 0;
};

// Indexes the words of each file (fields unpacked), reporting every JOB_REFRESH_RATE_FILES files.
// Files whose words are unset have no key; a file given twice is indexed once.
WordIndex build_word_dict(const std::vector<FilePtr>& files,
                          tscommon::Job& j = tscommon::nulljob());
// Keys with `threshold` files or more keep only the files made of such common words alone; a key
// left without files is removed. The index must be as build_word_dict made it: a file's words are
// read from the keys whose sets hold it. With `weights` (one per indexed file), each indexed file
// counts as that many files: the representative of files with equal words.
void reduce_common_words(WordIndex& index, std::size_t threshold,
                         std::span<const std::uint32_t> weights = {});
// Walking keys from shortest to longest, merges up to SIMILAR_WORDS_LIMIT similar longer-or-equal
// keys into each key.
void merge_similar_words(WordIndex& index);

// The two files in that order, scored by compare of their words (unset words count as none).
Match get_match(const FilePtr& first, const FilePtr& second, MatchFlags flags = {});
// Two files that share a key of the reduced index, scored both ways.
struct ScoredPair {
  // Positions in the files given, first < second.
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  // The number, in index order, of the newest key the two share: pairs met under newer keys
  // come first among equal scores.
  std::uint32_t key = 0;
  // compare(first, second) and compare(second, first).
  int forward = 0;
  int backward = 0;
};

struct ScoredPairs {
  // Pairs either of whose scores is at least the minimum, up to the match limit.
  std::vector<ScoredPair> pairs;
  // Per file, the number of the newest key that holds it; absent for a file in no key.
  std::vector<std::optional<std::uint32_t>> newest_key;
  // Per file, whether a pair of it that reached the minimum was left out at the match limit.
  std::vector<bool> left_out;
};

struct ScoreOptions {
  int min_match_percentage = 0;
  bool match_similar_words = false;
  bool weight_words = false;
  bool no_field_order = false;
  std::size_t match_limit = MATCH_LIMIT;
};

// What getmatches compares, for files that each stand for `weights[i]` files with equal words
// (the weights count in the reduction of common words): each pair that shares a key of the
// reduced index is scored in both orders, so that a caller can score any two files the
// represented ones hold. Files are given once each, with their words set.
ScoredPairs score_pairs(const std::vector<FilePtr>& files, std::span<const std::uint32_t> weights,
                        const ScoreOptions& options, tscommon::Job& j = tscommon::nulljob());

// Matches of at least `min_match_percentage` between files that share a key of the reduced index
// (and, with `match_similar_words`, merged), each pair once with the earlier file first, ordered by
// the newest key the two share, then by the files' order. Files whose words were never set get the
// words of their names; files whose words were set keep them. At MATCH_LIMIT matches the rest is
// left out with a warning in the log; when memory runs out, the matches found so far are returned
// and a warning logged.
std::vector<Match> getmatches(const std::vector<FilePtr>& files, int min_match_percentage = 0,
                              bool match_similar_words = false, bool weight_words = false,
                              bool no_field_order = false, tscommon::Job& j = tscommon::nulljob());

} // namespace core
