#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/files/file.h"

// Reducing names and tags to plain words, and scoring two files by the words they share.
namespace core {

// Candidates less alike than this are not similar words.
inline constexpr double SIMILARITY_CUTOFF = 0.8;

// NFD, separators to spaces, lower case, then only ASCII letters, digits and whitespace are kept;
// the result is split at spaces (other whitespace stays inside words).
WordList getwords(std::string_view text);
// The words of each " - "-separated piece of the text; pieces without words are dropped.
FieldList getfields(std::string_view text);
// The words of every field in order (a flat list is returned as it is).
WordList unpack_fields(const Words& words);

struct MatchFlags {
  // Words count by their length in characters rather than one each.
  bool weight_words = false;
  // A word of the first file that the second lacks may stand for a similar word of the second.
  bool match_similar_words = false;
  // Fields are paired by their best score rather than by position.
  bool no_field_order = false;
};

// Score from 0 to 100 (above 100 is possible with weight_words and match_similar_words together);
// 99 when all words match but not in the same order. Fields are compared with compare_fields;
// a flat list never matches a list of fields.
int compare(const Words& first, const Words& second, MatchFlags flags = {});
int compare(const WordList& first, const WordList& second, MatchFlags flags = {});
// The lowest score of the paired fields; 0 when the numbers of fields differ.
int compare_fields(const FieldList& first, const FieldList& second, MatchFlags flags = {});

// Ratcliff/Obershelp ratio of the two texts, 0 to 1: twice the characters in matching blocks over
// the sum of their lengths.
double similarity(std::string_view candidate, std::string_view word);
// Positions in `candidates` of up to `n` candidates whose similarity to `word` is at least
// `cutoff`, most similar first; of equal ratios the greater candidate comes first.
std::vector<std::size_t> get_close_matches(std::string_view word,
                                           std::span<const std::string_view> candidates,
                                           std::size_t n, double cutoff = SIMILARITY_CUTOFF);

// One word tested against many candidates: the cheap upper bounds of the ratio (lengths, then
// shared characters) rule out most candidates before the full ratio is computed.
class SimilarWordTest {
public:
  explicit SimilarWordTest(std::string_view word, double cutoff = SIMILARITY_CUTOFF);
  // The similarity of the candidate to the word when it is at least the cut-off.
  std::optional<double> ratio(std::string_view candidate) const;

private:
  std::string_view word_;
  double cutoff_;
  // Occurrences of each byte in the word, counted when a candidate first gets past the lengths;
  // borrowed and restored by ratio().
  mutable bool counted_ = false;
  mutable std::array<int, 256> counts_;
};

struct CloseMatch {
  double ratio = 0;
  std::string_view candidate;
  std::size_t position = 0;
};

// Orders best first (higher ratio, then greater candidate; equal ones keep their order) and keeps
// the first `n`.
void rank_close_matches(std::vector<CloseMatch>& matches, std::size_t n);

} // namespace core
