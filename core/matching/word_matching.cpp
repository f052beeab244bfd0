#include "core/matching/word_matching.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <unordered_set>

#include "tscommon/log.h"
#include "tscommon/translation.h"
#include "tscommon/util.h"

namespace core {

namespace {

// Calls visit(word) for every word of the file's words, fields unpacked, without copying them.
template <class Visit> void for_each_word(const File& file, Visit&& visit) {
  if (!file.words)
    return;
  if (const auto* flat = std::get_if<WordList>(&*file.words)) {
    for (const std::string& word : *flat)
      visit(word);
    return;
  }
  for (const WordList& field : std::get<FieldList>(*file.words))
    for (const std::string& word : field)
      visit(word);
}

// Which keys each file is in, numbered in index order, ascending per file (one flat array with
// an offset per file). Sets hold files in ascending position and matching takes them lowest first,
// so a pair is always compared in the same order, under the newest key the two share: these lists
// answer the compared-set question (has this pair already been met under a newer key?) without
// storing a record per compared pair.
class KeysOfFiles {
public:
  explicit KeysOfFiles(const WordIndex& index) {
    const std::vector<std::string_view> keys = index.keys();
    offsets_.assign(index.files().size() + 1, 0);
    for (std::string_view key : keys)
      for (std::uint32_t file : *index.find(key))
        ++offsets_[file + 1];
    for (size_t i = 1; i < offsets_.size(); ++i)
      offsets_[i] += offsets_[i - 1];
    keys_.resize(offsets_.back());
    std::vector<std::uint32_t> filled(offsets_.begin(), offsets_.end() - 1);
    for (std::uint32_t number = 0; number < keys.size(); ++number)
      for (std::uint32_t file : *index.find(keys[number]))
        keys_[filled[file]++] = number;
  }

  // Whether the two files share a key numbered above `key`.
  bool share_newer_key(std::uint32_t a, std::uint32_t b, std::uint32_t key) const {
    const std::optional<std::uint32_t> newest = newest_shared_key(a, b);
    return newest && *newest > key;
  }

  // The highest-numbered key the two files share.
  std::optional<std::uint32_t> newest_shared_key(std::uint32_t a, std::uint32_t b) const {
    std::uint32_t ia = offsets_[a + 1], ib = offsets_[b + 1];
    const std::uint32_t a_begin = offsets_[a], b_begin = offsets_[b];
    while (ia > a_begin && ib > b_begin) {
      const std::uint32_t ka = keys_[ia - 1], kb = keys_[ib - 1];
      if (ka == kb)
        return ka;
      if (ka > kb)
        --ia;
      else
        --ib;
    }
    return std::nullopt;
  }

private:
  std::vector<std::uint32_t> offsets_;
  std::vector<std::uint32_t> keys_;
};

// The pairs of files that may score at least a threshold, found without scoring every pair that
// shares a word. Let a pair's word lists weigh A >= B and share the weight I (each word as often
// as both have it); a score of s or more needs 2I >= s(A + B), hence I >= sB, and, as I <= B,
// I >= sA / (2 - s). Put every file's words in one order common to all files, rarest first: the
// first word the two share leaves at least I behind it (itself included) in both lists. So it
// lies in the head of the lighter file that leaves sB behind, and in the head of the heavier one
// that leaves sA / (2 - s) behind. Files are taken from lightest to heaviest; each looks up the
// words of its heavier head among the lighter heads of the files taken before it, then adds its
// lighter head. Only the short, rare heads are indexed, and files too light to reach s with the
// one looking are skipped. The score of fields is at most the score of all their words taken
// together, so the same holds for them.
class CandidatePairs {
public:
  CandidatePairs(const std::vector<FilePtr>& files, bool weight_words, double threshold)
      : threshold_(threshold) {
    std::unordered_map<std::string_view, std::uint32_t> ids;
    ids.reserve(files.size());
    std::vector<std::uint32_t> lengths;
    words_.offsets.assign(1, 0);
    words_.offsets.reserve(files.size() + 1);
    std::vector<std::uint32_t> own;
    totals_.reserve(files.size());
    for (const FilePtr& file : files) {
      own.clear();
      for_each_word(*file, [&](const std::string& word) {
        const auto [it, added] = ids.try_emplace(word, static_cast<std::uint32_t>(ids.size()));
        if (added)
          lengths.push_back(static_cast<std::uint32_t>(word.size()));
        own.push_back(it->second);
      });
      std::sort(own.begin(), own.end());
      std::uint32_t total = 0;
      for (size_t i = 0; i < own.size();) {
        size_t j = i;
        while (j < own.size() && own[j] == own[i])
          ++j;
        const auto weight =
            static_cast<std::uint32_t>(j - i) * (weight_words ? lengths[own[i]] : 1);
        words_.values.push_back({own[i], weight});
        total += weight;
        i = j;
      }
      words_.offsets.push_back(static_cast<std::uint32_t>(words_.values.size()));
      totals_.push_back(total);
    }
    word_count_ = ids.size();

    // Words are renamed by their rank in the order of all words: rarest first, then first seen.
    std::vector<std::uint32_t> files_with(word_count_, 0);
    for (const Weighted& w : words_.values)
      ++files_with[w.word];
    std::vector<std::uint32_t> by_rank(word_count_);
    std::iota(by_rank.begin(), by_rank.end(), 0);
    std::stable_sort(by_rank.begin(), by_rank.end(), [&](std::uint32_t a, std::uint32_t b) {
      return files_with[a] < files_with[b];
    });
    std::vector<std::uint32_t> rank(word_count_);
    for (std::uint32_t r = 0; r < by_rank.size(); ++r)
      rank[by_rank[r]] = r;
    for (Weighted& w : words_.values)
      w.word = rank[w.word];
    for (size_t f = 0; f < files.size(); ++f)
      std::sort(words_.values.begin() + words_.offsets[f],
                words_.values.begin() + words_.offsets[f + 1],
                [](const Weighted& a, const Weighted& b) { return a.word < b.word; });
  }

  // Calls visit(a, b) with a < b once for every pair of files whose shared words may reach the
  // threshold, and tick(done) now and then with the number of files taken so far.
  template <class Visit, class Tick> void for_each(Visit&& visit, Tick&& tick) {
    const auto count = static_cast<std::uint32_t>(totals_.size());
    std::vector<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return totals_[a] < totals_[b]; });

    const double heavier_share = threshold_ / (2 - threshold_);
    std::vector<std::uint32_t> lighter_heads(count), heavier_heads(count);
    Ranges<Holder> holders;
    holders.offsets.assign(word_count_ + 1, 0);
    for (std::uint32_t f = 0; f < count; ++f) {
      lighter_heads[f] = head_size(f, threshold_);
      heavier_heads[f] = head_size(f, heavier_share);
      for (std::uint32_t i = 0; i < lighter_heads[f]; ++i)
        ++holders.offsets[word(f, i).word + 1];
    }
    for (size_t i = 1; i < holders.offsets.size(); ++i)
      holders.offsets[i] += holders.offsets[i - 1];
    holders.values.resize(holders.offsets.back());
    // Per word, where its holders end so far and where the ones heavy enough begin.
    std::vector<std::uint32_t> ends(holders.offsets.begin(), holders.offsets.end() - 1);
    std::vector<std::uint32_t> starts = ends;
    // Per file met by the one looking: what their heads share, and what their words after the
    // last word met at could add.
    struct Met {
      std::uint32_t by = 0; // 1 + the file looking
      std::uint32_t shared = 0;
      std::uint32_t rest = 0;
    };
    std::vector<Met> met(count);
    std::vector<std::uint32_t> touched;

    for (std::uint32_t done = 0; done < count; ++done) {
      if (done % 1024 == 0)
        tick(done);
      const std::uint32_t file = order[done];
      const double total = totals_[file];
      const double lightest = heavier_share * total;
      std::uint32_t behind = totals_[file];
      touched.clear();
      for (std::uint32_t i = 0; i < heavier_heads[file]; ++i) {
        const Weighted& w = word(file, i);
        const std::uint32_t after = behind - w.weight;
        std::uint32_t& start = starts[w.word];
        while (start < ends[w.word] && holders.values[start].total < lightest)
          ++start;
        for (std::uint32_t h = start; h < ends[w.word]; ++h) {
          const Holder& other = holders.values[h];
          Met& m = met[other.file];
          if (m.by != file + 1) {
            // Met first at this word, the two share no word before it, so what both have from
            // here on bounds what they share. Met again at a later word, the bound is lower
            // still: a file refused here needs no mark.
            if (2.0 * std::min(behind, other.behind) < threshold_ * (total + other.total))
              continue;
            m = {file + 1, 0, 0};
            touched.push_back(other.file);
          }
          // Words before this one that the two share are in both heads and were counted; the
          // ones after it are bounded by what either has left.
          m.shared += std::min(w.weight, other.weight);
          m.rest = std::min(after, other.behind - other.weight);
        }
        behind = after;
      }
      for (std::uint32_t other : touched) {
        const Met& m = met[other];
        if (2.0 * (m.shared + m.rest) >= threshold_ * (total + totals_[other]) &&
            may_reach(file, other))
          visit(std::min(file, other), std::max(file, other));
      }
      std::uint32_t left = totals_[file];
      for (std::uint32_t i = 0; i < lighter_heads[file]; ++i) {
        const Weighted& w = word(file, i);
        holders.values[ends[w.word]++] = {file, left, totals_[file], w.weight};
        left -= w.weight;
      }
    }
    tick(count);
  }

private:
  struct Weighted {
    std::uint32_t word;
    std::uint32_t weight;
  };
  // A file whose lighter head holds a word: the weight of its words from that word on, its
  // total weight and the weight of the word in it.
  struct Holder {
    std::uint32_t file;
    std::uint32_t behind;
    std::uint32_t total;
    std::uint32_t weight;
  };
  // Per element, a range of values in one flat array.
  template <class T> struct Ranges {
    std::vector<std::uint32_t> offsets;
    std::vector<T> values;
  };

  const Weighted& word(std::uint32_t file, std::uint32_t i) const {
    return words_.values[words_.offsets[file] + i];
  }

  // How many of the file's first words leave at least share x its weight behind them, each
  // counting itself.
  std::uint32_t head_size(std::uint32_t file, double share) const {
    const double needed = share * totals_[file];
    double behind = 0;
    for (std::uint32_t i = words_.offsets[file + 1]; i > words_.offsets[file]; --i) {
      behind += words_.values[i - 1].weight;
      if (behind >= needed)
        return i - words_.offsets[file];
    }
    return 0;
  }

  // Whether the words the two files share reach the threshold: the score the two get before the
  // order of their words is looked at.
  bool may_reach(std::uint32_t a, std::uint32_t b) const {
    const Weighted* x = words_.values.data() + words_.offsets[a];
    const Weighted* x_end = words_.values.data() + words_.offsets[a + 1];
    const Weighted* y = words_.values.data() + words_.offsets[b];
    const Weighted* y_end = words_.values.data() + words_.offsets[b + 1];
    std::uint32_t shared = 0;
    while (x != x_end && y != y_end) {
      if (x->word < y->word) {
        ++x;
      } else if (y->word < x->word) {
        ++y;
      } else {
        shared += std::min(x->weight, y->weight);
        ++x;
        ++y;
      }
    }
    return 2.0 * shared >= threshold_ * (static_cast<double>(totals_[a]) + totals_[b]);
  }

  double threshold_;
  std::size_t word_count_ = 0;
  std::vector<std::uint32_t> totals_;
  Ranges<Weighted> words_; // per file, its words by rank with their weights
};

void sorted_union(WordIndex::FileSet& target, const WordIndex::FileSet& source) {
  WordIndex::FileSet merged;
  merged.reserve(target.size() + source.size());
  std::set_union(target.begin(), target.end(), source.begin(), source.end(),
                 std::back_inserter(merged));
  target = std::move(merged);
}

std::string matches_found(size_t count) {
  return tscommon::fill_format(tscommon::tr("%d matches found"), {std::to_string(count)});
}

// Takes the keys newest first and scores each pair of files of a key, the lower position first,
// unless a newer key already led to the pair.
void match_by_keys(WordIndex& index, const KeysOfFiles& keys, MatchFlags flags,
                   int min_match_percentage, tscommon::Job& job, std::vector<Match>& matches) {
  const std::vector<FilePtr>& indexed = index.files();
  auto key = static_cast<std::uint32_t>(index.size());
  while (!index.empty()) {
    const WordIndex::FileSet set = index.pop_newest().second;
    --key;
    for (size_t r = 0; r < set.size(); ++r) {
      const FilePtr& ref = indexed[set[r]];
      for (size_t o = r + 1; o < set.size(); ++o) {
        if (keys.share_newer_key(set[r], set[o], key))
          continue;
        const FilePtr& other = indexed[set[o]];
        const int percentage = compare(*ref->words, *other->words, flags);
        if (percentage < min_match_percentage)
          continue;
        matches.push_back({ref, other, percentage});
        if (matches.size() >= MATCH_LIMIT)
          return;
      }
    }
    job.add_progress(1, matches_found(matches.size()));
  }
}

// The matches match_by_keys finds, in the same order, for a minimum above 0: only pairs that may
// reach the minimum are scored, then the matches are put in the order of the newest key each
// pair shares, then of their positions.
void match_by_heads(const WordIndex& index, const KeysOfFiles& keys, MatchFlags flags,
                    int min_match_percentage, tscommon::Job& job, std::vector<Match>& matches) {
  const std::vector<FilePtr>& indexed = index.files();
  const auto count = static_cast<std::uint32_t>(indexed.size());
  const auto key_count = static_cast<std::int64_t>(index.size());
  // A score rounds up to the minimum from half a point below it; the margin keeps rounding
  // errors of the bound on the safe side.
  const double threshold = (min_match_percentage - 0.5) / 100 - 1e-9;
  CandidatePairs candidates(indexed, flags.weight_words, threshold);
  struct Found {
    std::uint32_t key, ref, other;
    int percentage;
  };
  std::vector<Found> found;
  candidates.for_each(
      [&](std::uint32_t r, std::uint32_t o) {
        const std::optional<std::uint32_t> key = keys.newest_shared_key(r, o);
        if (!key)
          return;
        const int percentage = compare(*indexed[r]->words, *indexed[o]->words, flags);
        if (percentage >= min_match_percentage)
          found.push_back({*key, r, o, percentage});
      },
      [&](std::uint32_t done) {
        job.set_progress(static_cast<int>(key_count * done / std::max(count, 1u)),
                         matches_found(found.size()));
      });
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.key != b.key)
      return a.key > b.key;
    return a.ref != b.ref ? a.ref < b.ref : a.other < b.other;
  });
  for (const Found& f : found) {
    matches.push_back({indexed[f.ref], indexed[f.other], f.percentage});
    if (matches.size() >= MATCH_LIMIT)
      return;
  }
  job.set_progress(static_cast<int>(key_count), matches_found(matches.size()));
}

} // namespace

WordIndex::WordIndex(std::vector<FilePtr> files) : files_(std::move(files)) {
  lookup_.reserve(files_.size());
}

std::vector<std::string_view> WordIndex::keys() const {
  std::vector<std::string_view> result;
  result.reserve(size_);
  for (const Entry& e : entries_)
    if (e.live)
      result.push_back(e.word);
  return result;
}

const WordIndex::FileSet* WordIndex::find(std::string_view word) const {
  const auto it = lookup_.find(word);
  return it == lookup_.end() ? nullptr : &entries_[it->second].files;
}

std::vector<FilePtr> WordIndex::files_of(std::string_view word) const {
  std::vector<FilePtr> result;
  if (const FileSet* set = find(word))
    for (std::uint32_t file : *set)
      result.push_back(files_[file]);
  return result;
}

WordIndex::Entry& WordIndex::entry(std::string_view word) {
  const auto it = lookup_.find(word);
  if (it == lookup_.end())
    throw std::out_of_range("no such key in the word index");
  return entries_[it->second];
}

void WordIndex::add(std::string_view word, std::uint32_t file) {
  if (file >= files_.size())
    throw std::out_of_range("file position outside the word index");
  const auto it = lookup_.find(word);
  if (it == lookup_.end()) {
    entries_.push_back({std::string(word), {file}});
    lookup_.emplace(entries_.back().word, entries_.size() - 1);
    ++size_;
    return;
  }
  FileSet& set = entries_[it->second].files;
  if (set.empty() || set.back() < file) {
    set.push_back(file);
    return;
  }
  const auto pos = std::lower_bound(set.begin(), set.end(), file);
  if (*pos != file)
    set.insert(pos, file);
}

void WordIndex::replace(std::string_view word, FileSet files) {
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  entry(word).files = std::move(files);
}

void WordIndex::merge(std::string_view target, std::string_view source) {
  Entry& from = entry(source);
  Entry& to = entry(target);
  if (&from == &to)
    return;
  sorted_union(to.files, from.files);
  remove(source);
}

bool WordIndex::remove(std::string_view word) {
  const auto it = lookup_.find(word);
  if (it == lookup_.end())
    return false;
  Entry& e = entries_[it->second];
  lookup_.erase(it);
  e.live = false;
  e.word = std::string();
  e.files = FileSet();
  --size_;
  while (!entries_.empty() && !entries_.back().live)
    entries_.pop_back();
  return true;
}

std::pair<std::string, WordIndex::FileSet> WordIndex::pop_newest() {
  if (size_ == 0)
    throw std::logic_error("pop_newest on an empty word index");
  Entry& e = entries_.back();
  lookup_.erase(e.word);
  std::pair<std::string, FileSet> result{std::move(e.word), std::move(e.files)};
  entries_.pop_back();
  --size_;
  while (!entries_.empty() && !entries_.back().live)
    entries_.pop_back();
  return result;
}

void WordIndex::index_files(tscommon::Job& j) {
  // First the words of every file as key numbers, counting the files of each key; then the sets,
  // each allocated once.
  std::vector<std::uint32_t> numbers;
  std::vector<std::uint32_t> file_ends;
  file_ends.reserve(files_.size());
  std::vector<std::uint32_t> counts;
  std::vector<std::uint32_t> last_file;
  const auto first = static_cast<std::uint32_t>(entries_.size());
  j.iter_with_progress(
      files_,
      [&](const FilePtr& file) {
        const auto position = static_cast<std::uint32_t>(file_ends.size());
        for_each_word(*file, [&](const std::string& word) {
          auto it = lookup_.find(word);
          if (it == lookup_.end()) {
            entries_.push_back({word, {}});
            it = lookup_.emplace(entries_.back().word, entries_.size() - 1).first;
            ++size_;
          }
          const auto number = static_cast<std::uint32_t>(it->second) - first;
          if (number >= counts.size()) {
            counts.resize(number + 1, 0);
            last_file.resize(number + 1, 0);
          }
          if (last_file[number] != position + 1) {
            last_file[number] = position + 1;
            ++counts[number];
          }
          numbers.push_back(number);
        });
        file_ends.push_back(static_cast<std::uint32_t>(numbers.size()));
      },
      tscommon::tr("Prepared %d/%d files").c_str(), JOB_REFRESH_RATE_FILES);
  for (std::uint32_t number = 0; number < counts.size(); ++number)
    entries_[first + number].files.reserve(counts[number]);
  std::uint32_t begin = 0;
  for (std::uint32_t position = 0; position < file_ends.size(); ++position) {
    for (std::uint32_t i = begin; i < file_ends[position]; ++i) {
      FileSet& set = entries_[first + numbers[i]].files;
      if (set.empty() || set.back() != position)
        set.push_back(position);
    }
    begin = file_ends[position];
  }
}

WordIndex build_word_dict(const std::vector<FilePtr>& files, tscommon::Job& j) {
  // The same file given twice is one file: it must not be compared with itself.
  std::vector<const File*> sorted;
  sorted.reserve(files.size());
  for (const FilePtr& file : files)
    sorted.push_back(file.get());
  std::sort(sorted.begin(), sorted.end());
  const bool repeats = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end() ||
                       (!sorted.empty() && sorted.front() == nullptr);
  std::vector<FilePtr> unique;
  if (repeats) {
    std::unordered_set<const File*> seen;
    for (const FilePtr& file : files)
      if (file && seen.insert(file.get()).second)
        unique.push_back(file);
  } else {
    unique = files;
  }
  WordIndex index(std::move(unique));
  index.index_files(j);
  return index;
}

void reduce_common_words(WordIndex& index, std::size_t threshold,
                         std::span<const std::uint32_t> weights) {
  if (!weights.empty() && weights.size() != index.files().size())
    throw std::invalid_argument("one weight per indexed file");
  // Every file's words are keys of the index that was built over them: a file has an uncommon
  // word when it is in the set of an uncommon key. Decided before any set shrinks.
  std::vector<bool> has_uncommon(index.files().size(), false);
  std::vector<std::string> common;
  for (std::string_view key : index.keys()) {
    const WordIndex::FileSet& set = *index.find(key);
    std::size_t count = set.size();
    if (!weights.empty()) {
      count = 0;
      for (std::uint32_t file : set)
        count += weights[file];
    }
    if (count >= threshold) {
      common.emplace_back(key);
      continue;
    }
    for (std::uint32_t file : set)
      has_uncommon[file] = true;
  }
  for (const std::string& word : common) {
    WordIndex::FileSet kept;
    for (std::uint32_t file : *index.find(word))
      if (!has_uncommon[file])
        kept.push_back(file);
    if (kept.empty())
      index.remove(word);
    else
      index.replace(word, std::move(kept));
  }
}

void merge_similar_words(WordIndex& index) {
  std::vector<std::string> keys;
  for (std::string_view key : index.keys())
    keys.emplace_back(key);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  std::vector<bool> merged(keys.size(), false);
  std::vector<CloseMatch> similar;
  for (size_t k = 0; k < keys.size(); ++k) {
    if (merged[k])
      continue;
    const std::string& key = keys[k];
    const SimilarWordTest test(key);
    similar.clear();
    for (size_t c = k + 1; c < keys.size(); ++c) {
      if (merged[c])
        continue;
      // Keys only get longer from here, and so less alike than the cut-off allows.
      const double bound =
          2.0 * static_cast<double>(key.size()) / static_cast<double>(key.size() + keys[c].size());
      if (bound < SIMILARITY_CUTOFF)
        break;
      if (const auto ratio = test.ratio(keys[c]))
        similar.push_back({*ratio, keys[c], c});
    }
    rank_close_matches(similar, SIMILAR_WORDS_LIMIT);
    for (const CloseMatch& match : similar) {
      index.merge(key, match.candidate);
      merged[match.position] = true;
    }
  }
}

ScoredPairs score_pairs(const std::vector<FilePtr>& files, std::span<const std::uint32_t> weights,
                        const ScoreOptions& options, tscommon::Job& j) {
  const int min_match_percentage = options.min_match_percentage;
  const bool match_similar_words = options.match_similar_words;
  const std::unique_ptr<tscommon::Job> steps = j.start_subjob(2);
  const std::unique_ptr<tscommon::Job> indexing = steps->start_subjob(2);
  WordIndex index = build_word_dict(files, *indexing);
  if (index.files().size() != files.size())
    throw std::invalid_argument("score_pairs takes each file once");
  reduce_common_words(index, COMMON_WORD_THRESHOLD, weights);
  if (match_similar_words)
    merge_similar_words(index);
  const MatchFlags flags{options.weight_words, match_similar_words, options.no_field_order};

  ScoredPairs result;
  result.newest_key.resize(files.size());
  result.left_out.assign(files.size(), false);
  const auto key_count = static_cast<std::uint32_t>(index.size());
  steps->start_job(static_cast<int>(key_count), matches_found(0));
  try {
    const KeysOfFiles keys(index);
    const std::vector<std::string_view> words = index.keys();
    for (std::uint32_t number = 0; number < key_count; ++number)
      for (std::uint32_t file : *index.find(words[number]))
        result.newest_key[file] = number;
    auto score = [&](std::uint32_t a, std::uint32_t b, std::uint32_t key) {
      const int forward = compare(*files[a]->words, *files[b]->words, flags);
      const int backward = compare(*files[b]->words, *files[a]->words, flags);
      if (std::max(forward, backward) < min_match_percentage)
        return;
      if (result.pairs.size() < options.match_limit) {
        result.pairs.push_back({a, b, key, forward, backward});
        return;
      }
      result.left_out[a] = true;
      result.left_out[b] = true;
    };
    if (min_match_percentage > 0 && !match_similar_words) {
      const double threshold = (min_match_percentage - 0.5) / 100 - 1e-9;
      CandidatePairs candidates(index.files(), flags.weight_words, threshold);
      candidates.for_each(
          [&](std::uint32_t a, std::uint32_t b) {
            if (const std::optional<std::uint32_t> key = keys.newest_shared_key(a, b))
              score(a, b, *key);
          },
          [&](std::uint32_t done) {
            steps->set_progress(static_cast<int>(static_cast<std::uint64_t>(key_count) * done /
                                                 std::max<std::size_t>(files.size(), 1)),
                                matches_found(result.pairs.size()));
          });
      steps->set_progress(static_cast<int>(key_count), matches_found(result.pairs.size()));
    } else {
      for (std::uint32_t key = key_count; key-- > 0;) {
        const WordIndex::FileSet set = index.pop_newest().second;
        for (size_t r = 0; r < set.size(); ++r)
          for (size_t o = r + 1; o < set.size(); ++o)
            if (!keys.share_newer_key(set[r], set[o], key))
              score(set[r], set[o], key);
        steps->add_progress(1, matches_found(result.pairs.size()));
      }
    }
  } catch (const std::bad_alloc&) {
    tscommon::log::warning("Memory Overflow. Matches: %d. Word dict: %d",
                           static_cast<int>(result.pairs.size()), static_cast<int>(index.size()));
  }
  return result;
}

Match get_match(const FilePtr& first, const FilePtr& second, MatchFlags flags) {
  const int percentage =
      first->words && second->words ? compare(*first->words, *second->words, flags) : 0;
  return {first, second, percentage};
}

std::vector<Match> getmatches(const std::vector<FilePtr>& files, int min_match_percentage,
                              bool match_similar_words, bool weight_words, bool no_field_order,
                              tscommon::Job& j) {
  const std::unique_ptr<tscommon::Job> steps = j.start_subjob(2);
  const std::unique_ptr<tscommon::Job> indexing = steps->start_subjob(2);
  // Only words never set come from the name: a name whose words were set and came out empty
  // (a name in a non-Latin script) must match nothing rather than match others by extension.
  for (const FilePtr& file : files)
    if (file && !file->words)
      file->words = getwords(file->name());
  WordIndex index = build_word_dict(files, *indexing);
  reduce_common_words(index, COMMON_WORD_THRESHOLD);
  if (match_similar_words)
    merge_similar_words(index);
  const MatchFlags flags{weight_words, match_similar_words, no_field_order};

  steps->start_job(static_cast<int>(index.size()), matches_found(0));
  std::vector<Match> matches;
  try {
    const KeysOfFiles keys(index);
    // Similar words make scores that shared words do not bound, and a minimum of 0 keeps every
    // pair: then every pair of every key is scored.
    if (min_match_percentage > 0 && !match_similar_words)
      match_by_heads(index, keys, flags, min_match_percentage, *steps, matches);
    else
      match_by_keys(index, keys, flags, min_match_percentage, *steps, matches);
  } catch (const std::bad_alloc&) {
    tscommon::log::warning("Memory Overflow. Matches: %d. Word dict: %d",
                           static_cast<int>(matches.size()), static_cast<int>(index.size()));
  }
  if (matches.size() >= MATCH_LIMIT)
    tscommon::log::warning("Match limit of %zu reached: the remaining pairs were not compared",
                           MATCH_LIMIT);
  return matches;
}

} // namespace core
