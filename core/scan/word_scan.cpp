// The name and tag scans of Scanner. Thousands of files may share a name (a folder.jpg in every
// album): files whose words are equal, and equal in everything else the scan's filters look at,
// form one class. One file per class meets the others in the word matcher, a class is one
// clique for grouping, and only the pairs between classes become match records.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/grouping/get_groups.h"
#include "core/matching/word_matching.h"
#include "core/matching/words.h"
#include "core/scan/scanner.h"
#include "core/scan/word_classes.h"
#include "tscommon/log.h"
#include "tscommon/translation.h"

namespace core {

namespace {

namespace log = tscommon::log;

// Writes the length as four raw bytes and then the text, so that the words "ab", "c" and the words
// "a", "bc" give different keys. The bytes are in the machine's own order, which is enough because
// the keys live only in the map of one matching step.
void append_sized(std::string& key, std::string_view text) {
  const auto size = static_cast<std::uint32_t>(text.size());
  key.append(reinterpret_cast<const char*>(&size), sizeof size);
  key.append(text);
}

// Equal for equal words, and for nothing else: every piece carries its length.
std::string class_key(const Words& words, const std::string* extension) {
  std::string key;
  if (const auto* flat = std::get_if<WordList>(&words)) {
    // The leading letter keeps a flat list holding "a" apart from a field list whose one field
    // holds "a".
    key.push_back('w');
    for (const std::string& word : *flat)
      append_sized(key, word);
  } else {
    key.push_back('f');
    for (const WordList& field : std::get<FieldList>(words)) {
      // Marks the start of a field, so that two words in one field differ from the same words in
      // two fields, and an empty field still counts.
      key.push_back('|');
      for (const std::string& word : field)
        append_sized(key, word);
    }
  }
  if (extension) {
    key.push_back('.');
    append_sized(key, *extension);
  }
  return key;
}

// What the ignore list says about the scanned files, asked only for files it names at all.
class IgnoredPairs {
public:
  // Gathers the paths the list names, then keeps the path text of just the scanned files among
  // them. With a null or empty list texts_ stays empty, and ignored() answers before it reaches
  // list_.
  IgnoredPairs(const IgnoreList* list, const std::vector<FilePtr>& files) : list_(list) {
    if (!list || list->empty())
      return;
    std::unordered_set<std::string_view> named;
    for (const auto [first, second] : *list) {
      named.insert(first);
      named.insert(second);
    }
    for (std::uint32_t position = 0; position < files.size(); ++position) {
      std::string text = files[position]->path().str();
      if (named.contains(text))
        texts_.emplace(position, std::move(text));
    }
  }

  bool named(std::uint32_t position) const { return texts_.contains(position); }
  // The list is asked only when it names both files, so most of the cost for other pairs is a hash
  // lookup or two.
  bool ignored(std::uint32_t a, std::uint32_t b) const {
    if (texts_.empty())
      return false;
    const auto ta = texts_.find(a);
    const auto tb = texts_.find(b);
    return ta != texts_.end() && tb != texts_.end() && list_->AreIgnored(ta->second, tb->second);
  }

private:
  const IgnoreList* list_;
  std::unordered_map<std::uint32_t, std::string> texts_;
};

} // namespace

// Defaulted here and not in the header, because destroying word_classes_ needs the full
// WordClasses type, which the header only declares.
Scanner::Scanner() = default;
Scanner::~Scanner() = default;

// Reads the words of every file, sorts the files into classes by class_key, and scores one
// representative per class against the others. The result waits in word_classes_ for
// group_word_classes(), which must run after this.
void Scanner::match_word_classes(std::vector<FilePtr> files, tscommon::Job& j) {
  std::unique_ptr<tscommon::Job> rest;
  if (size_threshold != 0)
    rest = read_sizes(files, j);
  // Continues the sub-job of the size reading if there was one, else the caller's job. Its two
  // parts, weighted 2 and 8, are reading the words and scoring the pairs.
  std::unique_ptr<tscommon::Job> words_job = (rest ? *rest : j).start_subjob({2, 8});
  words_job->iter_with_progress(
      files,
      [this](const FilePtr& file) {
        if (log::enabled(log::Level::debug))
          log::debug("Reading metadata of %s", file->path().str().c_str());
        // Stored on the file because later steps read them there: class_key below, and compare()
        // during grouping.
        file->words = read_words(*file);
      },
      tscommon::tr("Read metadata of %d/%d files").c_str());

  std::vector<std::vector<std::uint32_t>> classes;
  {
    std::unordered_map<std::string, std::uint32_t> by_key;
    by_key.reserve(files.size());
    for (std::uint32_t position = 0; position < files.size(); ++position) {
      const File& file = *files[position];
      const std::string extension = mix_file_kind ? std::string() : file.extension();
      // A new key gets the current number of classes, which is the index that emplace_back then
      // fills. Files with keys x, y, x give the classes {0, 2} and {1}; positions are ascending
      // because the loop runs upward.
      const auto [it, added] =
          by_key.try_emplace(class_key(*file.words, mix_file_kind ? nullptr : &extension),
                             static_cast<std::uint32_t>(classes.size()));
      if (added)
        classes.emplace_back();
      classes[it->second].push_back(position);
    }
  }
  std::vector<FilePtr> representatives;
  std::vector<std::uint32_t> weights;
  representatives.reserve(classes.size());
  weights.reserve(classes.size());
  for (const std::vector<std::uint32_t>& c : classes) {
    representatives.push_back(files[c.front()]);
    // The class size goes along so that the matcher knows how many files each representative
    // stands for.
    weights.push_back(static_cast<std::uint32_t>(c.size()));
  }
  const ScoreOptions options{min_match_percentage, match_similar_words, word_weighting,
                             scan_type == ScanType::FieldsNoOrder, match_limit};
  ScoredPairs scored = score_pairs(representatives, weights, options, *words_job);
  word_classes_ = std::make_unique<WordClasses>(WordClasses{
      std::move(files), std::move(classes), std::move(representatives), std::move(scored)});
}

// Turns whole classes into cliques and scored class pairs into records per file pair, groups both
// together, then counts the files that fell out.
std::vector<GroupPtr> Scanner::group_word_classes(const IgnoreList* ignore_list) {
  // Taking the result frees it when this returns and leaves word_classes_ null, so each call needs
  // a matching step before it.
  const std::unique_ptr<WordClasses> taken = std::move(word_classes_);
  const std::vector<FilePtr>& files = taken->files;
  const std::vector<std::vector<std::uint32_t>>& classes = taken->classes;
  const std::vector<FilePtr>& representatives = taken->representatives;
  const ScoredPairs& scored = taken->scored;

  // The filters, file by file: still there, and not both from reference folders; the extension
  // is part of the class when kinds may not mix.
  std::vector<signed char> exists(files.size(), -1);
  // Asks the disk at most once per file: -1 is not asked yet, 0 gone, 1 there. A class can take
  // part in many scored pairs, and this way each of them gets the same answer.
  auto still_exists = [&](std::uint32_t position) {
    if (exists[position] < 0)
      exists[position] = files[position]->path().exists() ? 1 : 0;
    return exists[position] == 1;
  };
  auto existing = [&](const std::vector<std::uint32_t>& c) {
    std::vector<std::uint32_t> kept;
    kept.reserve(c.size());
    for (std::uint32_t position : c)
      if (still_exists(position))
        kept.push_back(position);
    return kept;
  };
  const IgnoredPairs ignored(ignore_list, files);
  const MatchFlags flags{word_weighting, match_similar_words, scan_type == ScanType::FieldsNoOrder};

  std::vector<RankedMatch> matches;
  std::vector<Clique> cliques;
  // A file is matched once a kept record or clique holds it, and left out once the limit costs it
  // a pair. It can be both.
  std::vector<bool> matched(files.size(), false);
  std::vector<bool> left_out(files.size(), false);
  std::size_t pair_count = 0;
  bool limit_reached = false;
  // The limit is tested last, so pairs that the other filters drop neither use it up nor mark
  // their files as left out. Only records count towards it, not cliques.
  auto keep = [&](std::uint32_t a, std::uint32_t b, int percentage, std::uint32_t key) {
    if (files[a]->is_ref && files[b]->is_ref)
      return;
    if (percentage < min_match_percentage || ignored.ignored(a, b))
      return;
    if (matches.size() >= match_limit) {
      limit_reached = true;
      left_out[a] = true;
      left_out[b] = true;
      return;
    }
    matches.push_back({a, b, percentage, key});
    matched[a] = true;
    matched[b] = true;
  };

  // Within a class: one clique, unless the ignore list parts some of its files.
  for (std::uint32_t c = 0; c < classes.size(); ++c) {
    // A class without a key is skipped, and so is a class of one file, which has no pair within
    // it.
    const std::optional<std::uint32_t> key = scored.newest_key[c];
    if (!key || classes[c].size() < 2)
      continue;
    const Words& words = *representatives[c]->words;
    // The files of a class have equal words, so comparing those words with themselves gives the
    // score of every pair in it.
    const int percentage = compare(words, words, flags);
    if (percentage < min_match_percentage)
      continue;
    std::vector<std::uint32_t> members = existing(classes[c]);
    std::vector<std::uint32_t> named;
    for (std::uint32_t position : members)
      if (ignored.named(position))
        named.push_back(position);
    bool parted = false;
    // Only files named in the ignore list are tried against each other. In a class of 1000 files
    // with 3 named, that is at most 3 pairs instead of 499500.
    for (size_t i = 0; i < named.size() && !parted; ++i)
      for (size_t k = i + 1; k < named.size() && !parted; ++k)
        parted = ignored.ignored(named[i], named[k]);
    // A clique would put the ignored files together again, so such a class falls back to one
    // record per pair, and keep() drops the ignored ones.
    if (parted) {
      for (size_t i = 0; i < members.size(); ++i)
        for (size_t k = i + 1; k < members.size(); ++k)
          keep(members[i], members[k], percentage, *key);
      continue;
    }
    // A pair needs two files that still exist, at least one of them not a reference.
    const bool any_pair =
        members.size() >= 2 && std::any_of(members.begin(), members.end(),
                                           [&](std::uint32_t p) { return !files[p]->is_ref; });
    if (!any_pair)
      continue;
    const std::size_t refs = static_cast<std::size_t>(std::count_if(
        members.begin(), members.end(), [&](std::uint32_t p) { return files[p]->is_ref; }));
    // Counts the pairs the clique stands for, less those between two references: 5 files with 2
    // references give 10 - 1 = 9. Without references the unsigned refs - 1 wraps, but it is
    // multiplied by 0.
    pair_count += members.size() * (members.size() - 1) / 2 - refs * (refs - 1) / 2;
    for (std::uint32_t position : members)
      matched[position] = true;
    cliques.push_back({std::move(members), percentage, *key});
  }

  // Between classes: a record per pair of files, strongest classes first, so that the match
  // limit, when reached, leaves out the weakest.
  std::vector<const ScoredPair*> between;
  between.reserve(scored.pairs.size());
  for (const ScoredPair& pair : scored.pairs)
    between.push_back(&pair);
  std::stable_sort(between.begin(), between.end(), [](const ScoredPair* a, const ScoredPair* b) {
    // Negating the score and complementing the key make the ascending order run from high to low:
    // 95 and 80 compare as -95 and -80, so 95 comes first, and equal scores put the higher key
    // first. The better direction of the pair counts.
    return std::tuple(-std::max(a->forward, a->backward), ~a->key) <
           std::tuple(-std::max(b->forward, b->backward), ~b->key);
  });
  for (const ScoredPair* pair : between) {
    // All files of a class share one extension here, so checking the two representatives settles
    // it for every pair of their files.
    if (!mix_file_kind &&
        representatives[pair->first]->extension() != representatives[pair->second]->extension())
      continue;
    const std::vector<std::uint32_t> first = existing(classes[pair->first]);
    const std::vector<std::uint32_t> second = existing(classes[pair->second]);
    // A record holds the lower position first, and the score can depend on the direction. If the
    // first class holds file 7 and the second file 3, the record is (3, 7) with the backward
    // score.
    for (std::uint32_t a : first)
      for (std::uint32_t b : second)
        keep(std::min(a, b), std::max(a, b), a < b ? pair->forward : pair->backward, pair->key);
  }
  // Scoring can reach the limit by itself and reports that by class, so the mark is spread to each
  // file of the class.
  for (std::uint32_t c = 0; c < classes.size(); ++c)
    if (scored.left_out[c])
      for (std::uint32_t position : classes[c])
        left_out[position] = true;

  // Must come before the call to get_groups, which moves the records away.
  pair_count += matches.size();
  log::info("Found %zu matches", pair_count);
  log::info("Grouping matches");
  std::vector<GroupPtr> groups = get_groups(files, std::move(matches), cliques);

  std::size_t grouped = 0;
  for (const GroupPtr& group : groups)
    grouped += group->size();
  // Relies on groups holding only matched files, each in one group: 10 matched and 8 grouped give
  // 2 discarded.
  discarded_file_count_ =
      static_cast<std::size_t>(std::count(matched.begin(), matched.end(), true)) - grouped;
  const bool limit_reached_in_scoring =
      std::any_of(scored.left_out.begin(), scored.left_out.end(), [](bool b) { return b; });
  if (limit_reached || limit_reached_in_scoring) {
    // A file that lost one pair to the limit may still be grouped through another, so only
    // existing files in no group are counted. The counter is added to, not set, so it must be zero
    // on entry.
    std::unordered_set<const File*> grouped_files;
    for (const GroupPtr& group : groups)
      for (const FilePtr& file : *group)
        grouped_files.insert(file.get());
    for (std::uint32_t position = 0; position < files.size(); ++position)
      if (left_out[position] && !grouped_files.contains(files[position].get()) &&
          still_exists(position))
        ++left_out_file_count_;
    log::warning("Match limit of %zu matches reached: %zu files that had more matches were left "
                 "out of the groups",
                 match_limit, left_out_file_count_);
  }
  return groups;
}

} // namespace core
