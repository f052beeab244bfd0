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
  // The matches the group received one by one, without repeats, in the order it received them;
  // the pairs of its clique (set_clique) are not among them.
  const MatchSet& matches() const { return matches_; }
  // The clique's pairs (first) and then matches(), as Match records; with a large clique this
  // makes as many records as it has pairs.
  void for_each_match(const std::function<void(const Match&)>& visit) const;
  // The number of matches for_each_match visits.
  std::size_t match_count() const;

  // Makes an empty group the group of `members`, each pair of which matches at `percentage`
  // with the earlier member first: the group of files that are alike in everything a scan
  // compares, whose pairs are held as this rule rather than one record each.
  void set_clique(std::vector<FilePtr> members, int percentage);
  // The members whose pairs are held by the clique rule, in the clique's order.
  const std::vector<FilePtr>& clique() const { return clique_; }
  // A new group that is one clique of `members` (files of equal contents are).
  static std::shared_ptr<Group> of_equals(std::vector<FilePtr> members, int percentage);
  // The clique's percentage while the clique is the whole group and no other match came;
  // absent otherwise.
  std::optional<int> equals_percentage() const;

  // Offers a match; a file joins once it has been matched with every current member.
  void add_match(const Match& match);
  // Drops the matches whose files are not both members and the candidates; returns the dropped
  // matches the group received one by one (a clique's pairs with a former member are dropped
  // without being listed).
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
  // Matches received one by one involving the reference, pointing into `matches_`, which moves
  // nothing until its next change; every change resets this cache.
  const std::vector<const Match*>& ref_matches() const;
  // The member's place in clique_; null for a file outside the clique.
  const std::uint32_t* clique_place(const File* file) const;
  bool in_clique(const File* file) const;
  // The clique's pair of the two members in the clique's order.
  Match clique_match(const FilePtr& a, const FilePtr& b) const;
  void drop_from_clique(const std::function<bool(const File*)>& gone);

  // Membership tests scan `ordered_` while the group is small; a larger group keeps an index of
  // its members, which answers only while it covers all of them (as in MatchSet).
  static constexpr size_t LINEAR_LIMIT = 16;
  void add_member(const FilePtr& file);
  void rebuild_member_index();

  std::vector<FilePtr> ordered_;
  detail::FlatSet<const File*> member_index_;
  MatchSet matches_;
  // The candidates: (file, a file it has been matched with). Under (file, null) each file also
  // counts its distinct candidates, so that a file short of the member count is turned away
  // without a look at the members; that keeps a large group of identical files quadratic.
  detail::FlatMap<FilePair, std::uint32_t> candidates_;
  std::vector<FilePtr> clique_;
  // Each clique member's place in clique_.
  detail::FlatMap<const File*, std::uint32_t> clique_index_;
  int clique_percentage_ = 0;
  mutable Cached<int> percentage_cache_;
  mutable Cached<std::vector<const Match*>> ref_matches_cache_;
};

using GroupPtr = std::shared_ptr<Group>;

} // namespace core
