/*
 * Grows a group of files that match one another and answers questions about its reference, the
 * first member. Members come pair by pair through add_match and offer, or all at once through
 * set_clique, which needs a new group and holds its pairs as a rule. Queries therefore look at
 * both clique_ and matches_. Changes to members or matches reset the cached percentage and
 * reference matches, since the latter point into matches_. discard_matches also clears the
 * candidates, after which an outside file must be matched with every member afresh.
 */
#include "core/grouping/group.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace core {

// A view into ordered_, so it is valid only until the members change.
std::span<const FilePtr> Group::dupes() const {
  if (ordered_.empty())
    return {};
  return std::span<const FilePtr>(ordered_).subspan(1);
}

bool Group::contains(const File* file) const {
  if (ordered_.size() > LINEAR_LIMIT && member_index_.size() == ordered_.size())
    return member_index_.contains(file);
  return std::any_of(ordered_.begin(), ordered_.end(),
                     [file](const FilePtr& member) { return member.get() == file; });
}

void Group::add_match(const Match& match) {
  // A pair the clique already implies is not recorded, or it would be counted twice. One with
  // another percentage is still stored.
  if (match.first && match.second && in_clique(match.first.get()) &&
      in_clique(match.second.get()) && clique_match(match.first, match.second) == match)
    return;
  if (!matches_.insert(match))
    return;
  offer(match.first, match.second.get());
  offer(match.second, match.first.get());
  reset_caches();
}

// With members A and B, a match with A gives C the count 1, below 2, so C waits. A match with B
// raises it to 2, both pairs are found, and C joins.
void Group::offer(const FilePtr& file, const File* other) {
  const File* f = file.get();
  if (contains(f))
    return;
  std::uint32_t count;
  if (candidates_.try_emplace({f, other}).second)
    count = ++*candidates_.try_emplace({f, nullptr}, 0).first;
  else
    count = *candidates_.find({f, nullptr});
  if (count < ordered_.size())
    return;
  // The count may include files that never joined, so reaching the member count is not yet proof.
  for (const FilePtr& member : ordered_) {
    if (!candidates_.contains({f, member.get()}))
      return;
  }
  add_member(file);
}

void Group::add_member(const FilePtr& file) {
  if (ordered_.empty())
    ordered_.reserve(4);
  ordered_.push_back(file);
  if (ordered_.size() <= LINEAR_LIMIT)
    return;
  // The index is empty up to 16 members: the 17th causes a full rebuild, and the 18th finds 17
  // entries and is simply added.
  if (member_index_.size() + 1 == ordered_.size())
    member_index_.insert(file.get());
  else
    rebuild_member_index();
}

void Group::rebuild_member_index() {
  member_index_.release();
  if (ordered_.size() <= LINEAR_LIMIT)
    return;
  member_index_.reserve(ordered_.size());
  for (const FilePtr& member : ordered_)
    member_index_.insert(member.get());
}

// Members are added directly, without candidate records, so the caller vouches that they all
// match.
void Group::set_clique(std::vector<FilePtr> members, int percentage) {
  if (!ordered_.empty() || !matches_.empty())
    throw std::logic_error("a clique makes a new group");
  clique_ = std::move(members);
  clique_percentage_ = percentage;
  clique_index_.reserve(clique_.size());
  for (std::uint32_t i = 0; i < clique_.size(); ++i) {
    clique_index_.try_emplace(clique_[i].get(), i);
    add_member(clique_[i]);
  }
  reset_caches();
}

std::shared_ptr<Group> Group::of_equals(std::vector<FilePtr> members, int percentage) {
  auto group = std::make_shared<Group>();
  group->set_clique(std::move(members), percentage);
  return group;
}

std::optional<int> Group::equals_percentage() const {
  if (clique_.empty() || clique_.size() != ordered_.size() || !matches_.empty())
    return std::nullopt;
  return clique_percentage_;
}

const std::uint32_t* Group::clique_place(const File* file) const {
  if (clique_.empty())
    return nullptr;
  // FlatMap has no const lookup that hands out the value; this one changes nothing.
  return const_cast<detail::FlatMap<const File*, std::uint32_t>&>(clique_index_).find(file);
}

bool Group::in_clique(const File* file) const {
  return clique_place(file) != nullptr;
}

// Both files must be in the clique, as their places are dereferenced unchecked. In a clique X, Y,
// Z, asking for Z and X gives the pair X, Z.
Match Group::clique_match(const FilePtr& a, const FilePtr& b) const {
  if (*clique_place(a.get()) < *clique_place(b.get()))
    return {a, b, clique_percentage_};
  return {b, a, clique_percentage_};
}

void Group::drop_from_clique(const std::function<bool(const File*)>& gone) {
  const size_t before = clique_.size();
  std::erase_if(clique_, [&](const FilePtr& file) { return gone(file.get()); });
  if (clique_.size() == before)
    return;
  // Places shift after a removal and FlatMap has no erase, so the index is built anew. A single
  // remaining file has no pairs, so the clique then ends.
  clique_index_.release();
  if (clique_.size() < 2) {
    clique_.clear();
    return;
  }
  clique_index_.reserve(clique_.size());
  for (std::uint32_t i = 0; i < clique_.size(); ++i)
    clique_index_.try_emplace(clique_[i].get(), i);
}

void Group::for_each_match(const std::function<void(const Match&)>& visit) const {
  for (size_t i = 0; i < clique_.size(); ++i)
    for (size_t k = i + 1; k < clique_.size(); ++k)
      visit(Match{clique_[i], clique_[k], clique_percentage_});
  for (const Match& match : matches_)
    visit(match);
}

std::size_t Group::match_count() const {
  // Four clique members and three separate matches give 4 * 3 / 2 + 3 = 9.
  return clique_.size() * (clique_.size() - (clique_.empty() ? 0 : 1)) / 2 + matches_.size();
}

std::vector<Match> Group::discard_matches() {
  std::vector<Match> removed = matches_.extract_if(
      [this](const Match& m) { return !contains(m.first.get()) || !contains(m.second.get()); });
  // Frees the pair records, including the counts, which must go together with the pairs they
  // count.
  candidates_.release();
  const size_t clique_size = clique_.size();
  drop_from_clique([this](const File* file) { return !contains(file); });
  if (!removed.empty() || clique_.size() != clique_size)
    reset_caches();
  return removed;
}

std::optional<Match> Group::get_match_of(const File& file) const {
  if (ordered_.empty() || ordered_.front().get() == &file)
    return std::nullopt;
  // The clique's pairs came to the group before any match it received one by one.
  if (in_clique(ordered_.front().get()) && in_clique(&file)) {
    // Only a reference to the file is at hand; its place in clique_ yields the shared pointer a
    // Match needs.
    return clique_match(ordered_.front(), clique_[*clique_place(&file)]);
  }
  for (const Match* match : ref_matches()) {
    if (match->involves(&file))
      return *match;
  }
  return std::nullopt;
}

bool Group::prioritize(const KeyFunc& key_func, const TieBreaker& tie_breaker) {
  if (ordered_.empty())
    return false;
  // Each key is computed once: key functions may read file information.
  std::vector<tscommon::SortValue> keys;
  keys.reserve(ordered_.size());
  for (const FilePtr& file : ordered_)
    keys.push_back(key_func(*file));
  // Sorts positions rather than files, so that keys stay at their old places: keys 3, 1, 1 give
  // the order 1, 2, 0. An order that is still ascending means nothing moved.
  std::vector<size_t> order(ordered_.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const bool ref_a = ordered_[a]->is_ref;
    const bool ref_b = ordered_[b]->is_ref;
    if (ref_a != ref_b)
      return ref_a;
    return keys[a] < keys[b];
  });

  const bool changed = !std::is_sorted(order.begin(), order.end());
  if (changed) {
    std::vector<FilePtr> reordered;
    reordered.reserve(order.size());
    for (size_t i : order)
      reordered.push_back(ordered_[i]);
    ordered_ = std::move(reordered);
    reset_caches();
  }
  if (!tie_breaker)
    return changed;

  // ordered_ is in the new order by now while keys is not, hence keys[order[i]] beside
  // ordered_[i].
  const tscommon::SortValue& first_key = keys[order[0]];
  size_t candidate = 0;
  for (size_t i = 1; i < order.size() && keys[order[i]] == first_key; ++i) {
    if (tie_breaker(*ordered_[candidate], *ordered_[i]))
      candidate = i;
  }
  if (candidate == 0)
    return changed;
  // Copied: switch_ref reorders the vector the element lives in.
  const FilePtr chosen = ordered_[candidate];
  switch_ref(chosen);
  return true;
}

bool Group::switch_ref(const FilePtr& file) {
  if (ordered_.empty() || ordered_.front()->is_ref || !contains(file.get()))
    return false;
  auto it = std::find(ordered_.begin(), ordered_.end(), file);
  // Moves the file to the front and keeps the others in order: choosing C in A, B, C, D gives C,
  // A, B, D.
  std::rotate(ordered_.begin(), it, it + 1);
  reset_caches();
  return true;
}

void Group::remove_dupe(const File* file, bool discard_matches) {
  if (!contains(file))
    return;
  std::erase_if(ordered_, [file](const FilePtr& member) { return member.get() == file; });
  rebuild_member_index();
  reset_caches();
  // One file alone, or reference-folder files alone, make no group; everything is then cleared,
  // whatever discard_matches says.
  const bool lives_on =
      ordered_.size() > 1 &&
      std::any_of(ordered_.begin(), ordered_.end(), [](const FilePtr& f) { return !f->is_ref; });
  if (lives_on) {
    if (discard_matches) {
      // Without this step the clique stays larger than the group, or the matches stay, and
      // equals_percentage answers absent.
      matches_.erase_if([file](const Match& m) { return m.involves(file); });
      drop_from_clique([file](const File* member) { return member == file; });
    }
    return;
  }
  ordered_.clear();
  member_index_.release();
  matches_.clear();
  candidates_.release();
  clique_.clear();
  clique_index_.release();
}

int Group::percentage() const {
  auto& cache = percentage_cache_.value;
  if (!cache) {
    const auto& matches = ref_matches();
    long long sum = 0;
    long long count = static_cast<long long>(matches.size());
    for (const Match* match : matches)
      sum += match->percentage;
    // The reference has one implied pair with each other clique member. A clique of three at 100
    // plus one match of the reference at 80 gives (200 + 80) / 3 = 93.
    if (!ordered_.empty() && in_clique(ordered_.front().get())) {
      const auto pairs = static_cast<long long>(clique_.size()) - 1;
      sum += pairs * clique_percentage_;
      count += pairs;
    }
    cache = ordered_.size() < 2 || count == 0 ? 0 : static_cast<int>(sum / count);
  }
  return *cache;
}

void Group::reset_caches() {
  percentage_cache_.value.reset();
  ref_matches_cache_.value.reset();
}

// Built on first use after a reset. The pointers go stale once matches_ changes, so a method that
// changes it must call reset_caches.
const std::vector<const Match*>& Group::ref_matches() const {
  auto& cache = ref_matches_cache_.value;
  if (!cache) {
    std::vector<const Match*> found;
    if (!ordered_.empty()) {
      const File* ref = ordered_.front().get();
      for (const Match& match : matches_) {
        if (match.involves(ref))
          found.push_back(&match);
      }
    }
    cache = std::move(found);
  }
  return *cache;
}

} // namespace core
