#pragma once

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <vector>

#include "core/files/file.h"
#include "core/grouping/flat_hash.h"

namespace core {

// Two files and how alike they are (0 to 100). (A, B) and (B, A) are different matches.
struct Match {
  std::shared_ptr<File> first;
  std::shared_ptr<File> second;
  int percentage = 0;

  bool involves(const File* file) const { return first.get() == file || second.get() == file; }
  friend bool operator==(const Match& a, const Match& b) {
    return a.first == b.first && a.second == b.second && a.percentage == b.percentage;
  }
};

struct MatchHash {
  size_t operator()(const Match& m) const noexcept {
    size_t h = std::hash<const File*>{}(m.first.get());
    h ^= std::hash<const File*>{}(m.second.get()) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h ^ static_cast<size_t>(m.percentage);
  }
};

namespace detail {

struct MatchKey {
  const File* first = nullptr;
  const File* second = nullptr;
  int percentage = 0;
  friend bool operator==(const MatchKey&, const MatchKey&) = default;
};

template <> struct FlatHash<MatchKey> {
  std::uint64_t operator()(const MatchKey& k) const {
    return mix_pointer(k.first) ^ std::rotl(mix_pointer(k.second), 29) ^
           (static_cast<std::uint64_t>(k.percentage) * std::uint64_t{0x9e3779b97f4a7c15});
  }
};

} // namespace detail

// Matches without repeats, in the order they were first added: walking them (to show or save a
// group) gives the same order on every run. Most groups hold a handful of matches, which a scan
// finds faster than a hash; a larger set keeps an index beside the list.
class MatchSet {
public:
  using value_type = Match;
  using const_iterator = std::vector<Match>::const_iterator;
  using iterator = const_iterator;

  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

  bool contains(const Match& match) const {
    if (indexed())
      return index_.contains(key_of(match));
    return std::find(items_.begin(), items_.end(), match) != items_.end();
  }
  size_t count(const Match& match) const { return contains(match) ? 1 : 0; }

  // Whether the match was new.
  bool insert(const Match& match) {
    if (contains(match))
      return false;
    if (items_.empty())
      items_.reserve(4);
    items_.push_back(match);
    if (items_.size() > LINEAR_LIMIT) {
      if (index_.size() + 1 == items_.size())
        index_.insert(key_of(match));
      else
        rebuild_index();
    }
    return true;
  }

  // Removes the matches for which `pred` holds, keeping the order of the others; returns them.
  template <class Pred> std::vector<Match> extract_if(Pred pred) {
    std::vector<Match> removed;
    auto kept = items_.begin();
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (pred(std::as_const(*it))) {
        removed.push_back(std::move(*it));
      } else {
        if (kept != it)
          *kept = std::move(*it);
        ++kept;
      }
    }
    items_.erase(kept, items_.end());
    if (!removed.empty())
      rebuild_index();
    return removed;
  }
  template <class Pred> size_t erase_if(Pred pred) { return extract_if(pred).size(); }

  void clear() {
    items_.clear();
    index_.release();
  }

private:
  static constexpr size_t LINEAR_LIMIT = 16;

  static detail::MatchKey key_of(const Match& m) {
    return {m.first.get(), m.second.get(), m.percentage};
  }
  // The index answers only while it covers every item: an insertion that ran out of memory
  // half-way leaves it short, and the scan takes over.
  bool indexed() const { return items_.size() > LINEAR_LIMIT && index_.size() == items_.size(); }

  void rebuild_index() {
    index_.release();
    if (items_.size() <= LINEAR_LIMIT)
      return;
    index_.reserve(items_.size());
    for (const Match& m : items_)
      index_.insert(key_of(m));
  }

  std::vector<Match> items_;
  detail::FlatSet<detail::MatchKey> index_;
};

} // namespace core
