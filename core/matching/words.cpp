/*
 * Turns text into lists of lowercase ASCII words and scores how alike two such lists are. Text
 * runs through put_decomposed into a WordBuilder, which decides where words end; getfields does
 * this separately for each part between " - ". compare pairs words one to one and turns the paired
 * share into a percentage, while compare_fields scores whole fields and lets the weakest one
 * decide. Where similar words may pair, a word without an exact partner goes to get_close_matches,
 * whose SimilarWordTest tries cheap upper bounds before the costly character matching.
 */
#include "core/matching/words.h"

#include <algorithm>
#include <cmath>
#include <utf8proc.h>

namespace core {

namespace {

// drop has to stay first: its value is zero, which the value-initialised table gives to characters
// that no loop assigns, such as quotes and control characters.
enum class CharClass : unsigned char { drop, separator, keep, upper };

constexpr std::array<CharClass, 128> make_ascii_classes() {
  std::array<CharClass, 128> classes{};
  for (char c = 'a'; c <= 'z'; ++c)
    classes[static_cast<unsigned char>(c)] = CharClass::keep;
  for (char c = 'A'; c <= 'Z'; ++c)
    classes[static_cast<unsigned char>(c)] = CharClass::upper;
  for (char c = '0'; c <= '9'; ++c)
    classes[static_cast<unsigned char>(c)] = CharClass::keep;
  // Of these only the plain space ends a word, in WordBuilder::put; a tab or line break becomes
  // part of the word around it.
  for (char c : std::string_view(" \t\n\r\v\f"))
    classes[static_cast<unsigned char>(c)] = CharClass::keep;
  // A separator splits a word while a dropped character joins its sides: "a.b" gives two words,
  // "don't" gives "dont".
  for (char c : std::string_view("-_&+():;\\[]{}.,<>/?~!@#$*"))
    classes[static_cast<unsigned char>(c)] = CharClass::separator;
  return classes;
}

constexpr std::array<CharClass, 128> ascii_classes = make_ascii_classes();

// Builds the words out of the ASCII characters that survive normalisation, one at a time.
class WordBuilder {
public:
  // The range check comes before the table lookup, which has 128 entries; it is also where
  // combining marks and other non-ASCII code points disappear.
  void put(std::uint32_t c) {
    if (c >= 128)
      return;
    switch (ascii_classes[c]) {
    case CharClass::drop:
      return;
    case CharClass::separator:
      end_word();
      return;
    case CharClass::upper:
      current_ += static_cast<char>(c - 'A' + 'a');
      return;
    case CharClass::keep:
      if (c == ' ')
        end_word();
      else
        current_ += static_cast<char>(c);
      return;
    }
  }

  // The last word has no separator after it, so it is closed here. The list is moved out, so a
  // builder serves one text.
  WordList finish() {
    end_word();
    return std::move(words_);
  }

private:
  // Consecutive separators add no empty words. The clear is needed after the move, which leaves
  // the string in an unspecified state.
  void end_word() {
    if (!current_.empty())
      words_.push_back(std::move(current_));
    current_.clear();
  }

  WordList words_;
  std::string current_;
};

// Canonical decomposition one code point at a time: only the ASCII characters of the NFD form
// reach the words, and canonical reordering only moves combining marks, which are dropped, so
// this gives what decomposing the whole text would. Bytes that are not valid UTF-8 are dropped,
// as any other non-ASCII character would be.
void put_decomposed(std::string_view text, WordBuilder& builder) {
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  const auto size = static_cast<utf8proc_ssize_t>(text.size());
  utf8proc_ssize_t pos = 0;
  while (pos < size) {
    if (bytes[pos] < 0x80) {
      builder.put(bytes[pos++]);
      continue;
    }
    utf8proc_int32_t cp = 0;
    const utf8proc_ssize_t used = utf8proc_iterate(bytes + pos, size - pos, &cp);
    if (used <= 0) {
      // Skipping a single byte lets decoding pick up again at the next valid character.
      ++pos;
      continue;
    }
    // Advancing before decomposition means the `continue` below cannot visit the same bytes again.
    pos += used;
    std::array<utf8proc_int32_t, 32> decomposed{};
    int boundclass = 0;
    // "é" becomes "e" and a combining accent, so "e" reaches the builder. Only canonical
    // decomposition is asked for, so a ligature such as "ﬁ" stays non-ASCII and is dropped.
    const utf8proc_ssize_t count = utf8proc_decompose_char(cp, decomposed.data(), decomposed.size(),
                                                           UTF8PROC_DECOMPOSE, &boundclass);
    // utf8proc reports errors as negative counts, and a count above the buffer size when the
    // result did not fit; neither may be read from the buffer.
    if (count < 0 || static_cast<size_t>(count) > decomposed.size())
      continue;
    for (utf8proc_ssize_t i = 0; i < count; ++i)
      builder.put(static_cast<std::uint32_t>(decomposed[static_cast<size_t>(i)]));
  }
}

// Characters in the matching blocks of the two texts: the longest common run (first in `a`, then
// first in `b`, among equally long ones), then the same on each side of it.
size_t matching_characters(std::string_view a, std::string_view b) {
  struct Range {
    size_t alo, ahi, blo, bhi;
  };
  // run[j + 1]: length of the common run ending at the current position of `a` and at b[j].
  // Kept per thread: the similar-word merge and scoring call this for many short words.
  thread_local std::vector<size_t> run, previous;
  // A stack of ranges still to be searched, in place of recursion. The order of work does not
  // matter, since the sizes found are just added up.
  thread_local std::vector<Range> pending;
  run.assign(b.size() + 1, 0);
  previous.assign(b.size() + 1, 0);
  pending.assign(1, {0, a.size(), 0, b.size()});
  size_t matched = 0;
  while (!pending.empty()) {
    const Range r = pending.back();
    pending.pop_back();
    size_t best_i = r.alo, best_j = r.blo, best_size = 0;
    // Clears the row left by an earlier range, so that no run carries over into the first row of
    // this one.
    std::fill(previous.begin() + static_cast<std::ptrdiff_t>(r.blo),
              previous.begin() + static_cast<std::ptrdiff_t>(r.bhi) + 1, 0);
    for (size_t i = r.alo; i < r.ahi; ++i) {
      // The cell left of the range must be zero, or a run could reach back before `blo`. The other
      // cells are overwritten in each row.
      run[r.blo] = 0;
      for (size_t j = r.blo; j < r.bhi; ++j) {
        const size_t k = a[i] == b[j] ? previous[j] + 1 : 0;
        run[j + 1] = k;
        // Strictly longer only: the first run found ends, and so starts, first in `a`, and
        // first in `b` among those.
        if (k > best_size) {
          best_i = i + 1 - k;
          best_j = j + 1 - k;
          best_size = k;
        }
      }
      std::swap(run, previous);
    }
    if (best_size == 0)
      continue;
    matched += best_size;
    // A side is searched only if it has characters left in both texts. For "abcd" and "bcde" the
    // run "bcd" leaves "a" facing nothing and nothing facing "e", so the result is 3.
    if (r.alo < best_i && r.blo < best_j)
      pending.push_back({r.alo, best_i, r.blo, best_j});
    if (best_i + best_size < r.ahi && best_j + best_size < r.bhi)
      pending.push_back({best_i + best_size, r.ahi, best_j + best_size, r.bhi});
  }
  return matched;
}

// `length` is that of both texts together, hence the factor 2: 3 matched of 4 + 4 gives 0.75. Two
// empty texts count as equal.
double ratio_of(size_t matched, size_t length) {
  return length == 0 ? 1.0 : 2.0 * static_cast<double>(matched) / static_cast<double>(length);
}

// A word's length in characters; words hold ASCII only, so bytes are characters.
size_t weight_of(const std::string& word, bool weight_words) {
  return weight_words ? word.size() : 1;
}

// The remaining words of the second file: a flag per word, inline for the usual short lists.
class Remaining {
public:
  explicit Remaining(size_t size) : size_(size) {
    if (size > inline_.size())
      heap_.assign(size, false);
  }
  bool used(size_t i) const { return size_ > inline_.size() ? heap_[i] : inline_[i]; }
  void use(size_t i) {
    if (size_ > inline_.size())
      heap_[i] = true;
    else
      inline_[i] = true;
  }

private:
  size_t size_;
  std::array<bool, 64> inline_{};
  std::vector<bool> heap_;
};

} // namespace

// "Café_Don't Stop" gives "cafe", "dont", "stop". Text without any kept character gives an empty
// list.
WordList getwords(std::string_view text) {
  WordBuilder builder;
  put_decomposed(text, builder);
  return builder.finish();
}

// The spaces belong to the separator, so "a-b - c" gives the fields {a, b} and {c}. Parts without
// words are left out, which changes the field count that compare_fields checks.
FieldList getfields(std::string_view text) {
  static constexpr std::string_view separator = " - ";
  FieldList fields;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    WordList words =
        getwords(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (!words.empty())
      fields.push_back(std::move(words));
    if (end == std::string_view::npos)
      return fields;
    start = end + separator.size();
  }
}

WordList unpack_fields(const Words& words) {
  if (const auto* flat = std::get_if<WordList>(&words))
    return *flat;
  WordList result;
  for (const WordList& field : std::get<FieldList>(words))
    result.insert(result.end(), field.begin(), field.end());
  return result;
}

int compare(const Words& first, const Words& second, MatchFlags flags) {
  const auto* first_fields = std::get_if<FieldList>(&first);
  const auto* second_fields = std::get_if<FieldList>(&second);
  if (first_fields && second_fields)
    return compare_fields(*first_fields, *second_fields, flags);
  // Names reduced to words and names reduced to fields have nothing to compare.
  if (first_fields || second_fields)
    return 0;
  return compare(std::get<WordList>(first), std::get<WordList>(second), flags);
}

// Greedy pairing in the order of `first`, each word of `second` being used at most once: {a, a}
// against {a} pairs one word of three, 2 / 3, and scores 67.
int compare(const WordList& first, const WordList& second, MatchFlags flags) {
  if (first.empty() || second.empty())
    return 0;
  size_t total = 0;
  for (const std::string& word : first)
    total += weight_of(word, flags.weight_words);
  for (const std::string& word : second)
    total += weight_of(word, flags.weight_words);
  if (total == 0)
    return 0;

  Remaining remaining(second.size());
  // The lowest unused position in `second`. Everything before it is taken, so searches start here,
  // and a word found anywhere else is out of order.
  size_t first_remaining = 0;
  size_t matched = 0;
  bool in_order = true;
  std::vector<std::string_view> candidates;
  for (const std::string& original : first) {
    std::string_view word = original;
    auto find = [&](std::string_view w) {
      for (size_t i = first_remaining; i < second.size(); ++i)
        if (!remaining.used(i) && second[i] == w)
          return i;
      return second.size();
    };
    size_t found = find(word);
    if (found == second.size() && flags.match_similar_words) {
      candidates.clear();
      for (size_t i = first_remaining; i < second.size(); ++i)
        if (!remaining.used(i))
          candidates.push_back(second[i]);
      const std::vector<size_t> similar = get_close_matches(word, candidates, 1);
      if (!similar.empty()) {
        // Positions in `candidates` skip used words and so differ from those in `second`; the
        // chosen text is looked up again to get its real position.
        word = candidates[similar.front()];
        found = find(word);
      }
    }
    if (found == second.size())
      continue;
    if (found != first_remaining)
      in_order = false;
    remaining.use(found);
    while (first_remaining < second.size() && remaining.used(first_remaining))
      ++first_remaining;
    matched += weight_of(second[found], flags.weight_words);
  }
  const double share = static_cast<double>(matched * 2) / static_cast<double>(total) * 100;
  // The default rounding mode rounds halves to even.
  const int score = static_cast<int>(std::nearbyint(share));
  // Keeps 100 for lists in the same order: {a, b} against {b, a} pairs everything but scores 99.
  return score == 100 && !in_order ? 99 : score;
}

// Differing field counts score 0 without comparing any words. Otherwise the lowest field score is
// the result, so a single unlike field pulls down the whole.
int compare_fields(const FieldList& first, const FieldList& second, MatchFlags flags) {
  if (first.size() != second.size() || first.empty())
    return 0;
  int lowest = 0;
  if (!flags.no_field_order) {
    for (size_t i = 0; i < first.size(); ++i) {
      const int score = compare(first[i], second[i], flags);
      lowest = i == 0 ? score : std::min(lowest, score);
    }
    return lowest;
  }
  std::vector<const WordList*> remaining;
  for (const WordList& field : second)
    remaining.push_back(&field);
  // Each field takes the best field still free, the earlier one on a tie, and removes it from
  // later choices. A field that scores 0 everywhere takes none and makes the result 0.
  for (size_t i = 0; i < first.size(); ++i) {
    int best = 0;
    auto best_field = remaining.end();
    for (auto it = remaining.begin(); it != remaining.end(); ++it) {
      const int score = compare(first[i], **it, flags);
      if (score > best) {
        best = score;
        best_field = it;
      }
    }
    if (best_field != remaining.end())
      remaining.erase(best_field);
    lowest = i == 0 ? best : std::min(lowest, best);
  }
  return lowest;
}

// The argument order can matter: among equally long runs the choice favours the first in
// `candidate`, which may change what is left to match on either side.
double similarity(std::string_view candidate, std::string_view word) {
  return ratio_of(matching_characters(candidate, word), candidate.size() + word.size());
}

SimilarWordTest::SimilarWordTest(std::string_view word, double cutoff)
    : word_(word), cutoff_(cutoff) {}

// Runs three tests from cheap to costly. The first two never fall below the true ratio, so
// rejecting on them loses nothing. The character counts change during a call, so one object must
// not be used by several threads at once.
std::optional<double> SimilarWordTest::ratio(std::string_view candidate) const {
  const size_t length = candidate.size() + word_.size();
  // At best the whole shorter word matches: lengths 2 and 8 cannot exceed 2 * 2 / 10 = 0.4.
  if (ratio_of(std::min(candidate.size(), word_.size()), length) < cutoff_)
    return std::nullopt;
  if (!counted_) {
    counts_.fill(0);
    for (char c : word_)
      ++counts_[static_cast<unsigned char>(c)];
    counted_ = true;
  }
  // Counts common characters regardless of order. "cab" and "abc" share 3, a bound of 1.0, though
  // their real ratio is 4 / 6 because only "ab" matches as a run.
  size_t shared = 0;
  for (char c : candidate)
    if (counts_[static_cast<unsigned char>(c)]-- > 0)
      ++shared;
  // The loop above lowers a count for every character, shared or not, so adding one for each
  // restores the counts for the next candidate.
  for (char c : candidate)
    ++counts_[static_cast<unsigned char>(c)];
  if (ratio_of(shared, length) < cutoff_)
    return std::nullopt;
  const double ratio = similarity(candidate, word_);
  if (ratio < cutoff_)
    return std::nullopt;
  return ratio;
}

// Best ratio first, and the greater text first among equal ratios; equal texts keep their order.
// Sorting must precede the cut to `n`, or better matches could be lost.
void rank_close_matches(std::vector<CloseMatch>& matches, std::size_t n) {
  std::stable_sort(matches.begin(), matches.end(), [](const CloseMatch& a, const CloseMatch& b) {
    if (a.ratio != b.ratio)
      return a.ratio > b.ratio;
    return a.candidate > b.candidate;
  });
  if (matches.size() > n)
    matches.resize(n);
}

std::vector<std::size_t> get_close_matches(std::string_view word,
                                           std::span<const std::string_view> candidates,
                                           std::size_t n, double cutoff) {
  // One test object serves all candidates, so the characters of `word` are counted at most once.
  const SimilarWordTest test(word, cutoff);
  std::vector<CloseMatch> matches;
  for (size_t i = 0; i < candidates.size(); ++i)
    if (const auto ratio = test.ratio(candidates[i]))
      matches.push_back({*ratio, candidates[i], i});
  rank_close_matches(matches, n);
  std::vector<std::size_t> positions;
  positions.reserve(matches.size());
  for (const CloseMatch& match : matches)
    positions.push_back(match.position);
  return positions;
}

} // namespace core
