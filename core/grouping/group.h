#pragma once

// core/grouping: turning matches into groups of duplicates: Match, Group with its reference and
// order, and get_groups.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/grouping/flat_hash.h"
#include "core/grouping/match.h"
#include "tscommon/job.h"
#include "tscommon/sort_value.h"

namespace core {

using KeyFunc = std::function<tscommon::SortValue(File&)>;
// Answers whether `other` should replace `candidate` as the reference.
using TieBreaker = std::function<bool(File& candidate, File& other)>;

// A group of duplicates: every member matches every other; the first member is the reference.
class Group {
public:
  bool contains(const File* file) const;
  size_t size() const { return ordered_.size(); }
  bool empty() const { return ordered_.empty(); }
  const FilePtr& operator[](size_t i) const { return ordered_[i]; }
  auto begin() const { return ordered_.begin(); }
  auto end() const { return ordered_.end(); }
  const std::vector<FilePtr>& ordered() const { return ordered_; }

  // Null for an empty group.
  FilePtr ref() const { return ordered_.empty() ? nullptr : ordered_.front(); }
  std::span<const FilePtr> dupes() const;
  // Without repeats, in the order the group received them.
  // A group of equals, each member matching every other at `percentage` (files of equal contents
  // are), in the given order. Its matches are made only when asked for, so that it costs what its
  // members cost however many they are.
  static std::shared_ptr<Group> of_equals(std::vector<FilePtr> members, int percentage);
  // The percentage of every pair while the group is one of equals; absent otherwise.
  std::optional<int> equals_percentage() const { return equals_percentage_; }

  const MatchSet& matches() const;

  // Offers a match; a file joins once it has been matched with every current member.
  void add_match(const Match& match);
  // Drops the matches whose files are not both members and the candidates; returns what it dropped.
  std::vector<Match> discard_matches();
  // A match of `file` with the reference; absent for the reference itself or when there is none.
  std::optional<Match> get_match_of(const File& file) const;
  // Reference-folder files first, then by key (stable); the tie-breaker may then pick another
  // reference among the members whose key equals the first one's. Answers whether anything changed.
  bool prioritize(const KeyFunc& key_func, const TieBreaker& tie_breaker = nullptr);
  // Refused (false) when the reference is a reference-folder file or `file` is not a member.
  bool switch_ref(const FilePtr& file);
  void remove_dupe(const File* file, bool discard_matches = true);
  // Floor of the mean percentage of the matches involving the reference; 0 without duplicates.
  int percentage() const;

private:
  using FilePair = std::pair<const File*, const File*>;

  // A computed value that copies and moves of the group leave behind: it may point into the
  // source's matches.
  template <class T> struct Cached {
    std::optional<T> value;
    Cached() = default;
    Cached(const Cached&) noexcept {}
    Cached& operator=(const Cached&) noexcept {
      value.reset();
      return *this;
    }
  };

  // Records that `file` has been matched with `other`; `file` joins once that covers every member.
  void offer(const FilePtr& file, const File* other);
  void reset_caches();
  // Matches involving the reference, pointing into `matches_`, which moves nothing until its next
  // change; every change resets this cache.
  const std::vector<const Match*>& ref_matches() const;

  // Membership tests scan `ordered_` while the group is small; a larger group keeps an index of
  // its members, which answers only while it covers all of them (as in MatchSet).
  static constexpr size_t LINEAR_LIMIT = 16;
  void add_member(const FilePtr& file);
  void rebuild_member_index();

  // A group of equals: the percentage of every pair, and its matches once asked for.
  std::optional<int> equals_percentage_;
  mutable Cached<MatchSet> equals_matches_;
  // Makes a group of equals an ordinary one, its matches made.
  void expand_equals();

  std::vector<FilePtr> ordered_;
  detail::FlatSet<const File*> member_index_;
  MatchSet matches_;
  // The candidates: (file, a file it has been matched with). Under (file, null) each file also
  // counts its distinct candidates, so that a file short of the member count is turned away
  // without a look at the members; that keeps a large group of identical files quadratic.
  detail::FlatMap<FilePair, std::uint32_t> candidates_;
  mutable Cached<int> percentage_cache_;
  mutable Cached<std::vector<const Match*>> ref_matches_cache_;
};

using GroupPtr = std::shared_ptr<Group>;

} // namespace core
