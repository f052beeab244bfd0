#include "core/results/results.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "core/files/fs_error.h"
#include "tscommon/format.h"
#include "tscommon/log.h"
#include "tscommon/regex.h"
#include "tscommon/translation.h"
#include "tscommon/util.h"

namespace core {

namespace {

// Sorts `items` by the key of each, computed once (keys may read file information), keeping equal
// keys in their order in either direction.
template <class T, class KeyOf>
void stable_sort_by_key(std::vector<T>& items, bool ascending, KeyOf key_of) {
  std::vector<tscommon::SortValue> keys;
  keys.reserve(items.size());
  for (const T& item : items)
    keys.push_back(key_of(item));
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return ascending ? keys[a] < keys[b] : keys[b] < keys[a];
  });
  std::vector<T> sorted;
  sorted.reserve(items.size());
  for (std::size_t i : order)
    sorted.push_back(std::move(items[i]));
  items = std::move(sorted);
}

} // namespace

Results::Results(ResultsOwner& app) : app_(app) {}

const std::vector<GroupPtr>& Results::groups() const {
  return filtered_ ? filtered_->groups : groups_;
}

void Results::set_groups(std::vector<GroupPtr> groups) {
  Markable::mark_none();
  // The hooks took back what they added; a size read that failed in between must not linger.
  stored_size_ = 0;
  groups_ = std::move(groups);
  groups_sorted_ = false;
  lookup_.clear();
  std::size_t file_count = 0;
  for (const GroupPtr& group : groups_)
    file_count += group->size();
  lookup_.reserve(file_count);
  for (const GroupPtr& group : groups_) {
    for (const FilePtr& file : *group)
      lookup_.insert_or_assign(file.get(), group);
  }
  is_modified_ = !groups_.empty();
  // A filter typed before a scan narrows the new results too.
  const std::vector<std::string> filters = filters_;
  apply_filter({});
  // Nothing may stay uncounted once the new results are in.
  ensure_totals();
  for (const std::string& filter : filters)
    apply_filter(filter);
}

const std::vector<FilePtr>& Results::dupes() {
  if (dupes_valid_)
    return dupes_;
  dupes_.clear();
  for (const GroupPtr& group : groups()) {
    for (const FilePtr& dupe : group->dupes()) {
      if (!hidden_by_filter(dupe.get()))
        dupes_.push_back(dupe);
    }
  }
  dupes_valid_ = true;
  if (dupe_sort_)
    sort_dupe_list(*dupe_sort_);
  return dupes_;
}

GroupPtr Results::get_group_of_duplicate(const File* file) const {
  const GroupPtr* group = lookup_.find(file);
  return group ? *group : nullptr;
}

bool Results::_is_markable(const FilePtr& file) const {
  if (file->is_ref)
    return false;
  const GroupPtr* group = lookup_.find(file.get());
  if (!group || (*group)->ref() == file)
    return false;
  return !filtered_ || *lookup_.pass_of(file.get()) == filter_pass_;
}

void Results::mark_all() {
  if (!filtered_) {
    Markable::mark_all();
    return;
  }
  mark_multiple(filtered_->files);
}

void Results::mark_invert() {
  if (!filtered_) {
    Markable::mark_invert();
    return;
  }
  mark_toggle_multiple(filtered_->files);
}

void Results::mark_none() {
  if (!filtered_) {
    Markable::mark_none();
    stored_size_ = 0;
    return;
  }
  unmark_multiple(filtered_->files);
}

void Results::apply_filter(std::string_view text) {
  if (text.empty()) {
    filters_.clear();
    filtered_.reset();
    // A filter usually follows at once (a new text replaces the old one): it counts the totals
    // and sorts its own groups, so neither is done here for nothing.
    totals_valid_ = false;
    if (group_sort_ && !groups_in_sort_order()) {
      const GroupSort sort = *group_sort_;
      sort_groups(sort.key, sort.ascending);
    }
    invalidate_dupes();
    return;
  }
  std::optional<tscommon::Regex> regex;
  try {
    regex.emplace(text, tscommon::Regex::caseless);
  } catch (const tscommon::RegexError& e) {
    tscommon::log::debug("Filter '%.*s' ignored: %s", static_cast<int>(text.size()), text.data(),
                         e.what());
    return;
  }
  filters_.emplace_back(text);
  if (filter_pass_ == std::numeric_limits<std::uint32_t>::max()) {
    lookup_.renumber_passes(filter_pass_);
    filter_pass_ = 1;
  }
  // Each filter narrows what the previous ones let through; walking the groups rather than the
  // previous set keeps the kept files and groups in group order. The totals are counted on the
  // way: the markable files are the kept duplicates that are not Reference-folder files.
  const std::optional<std::uint32_t> previous =
      filtered_ ? std::optional<std::uint32_t>(filter_pass_) : std::nullopt;
  const std::uint32_t pass = ++filter_pass_;
  Filtered narrowed;
  total_count_ = 0;
  total_size_ = 0;
  for (const GroupPtr& group : groups_) {
    bool kept = false;
    for (std::size_t i = 0; i < group->size(); ++i) {
      const FilePtr& file = (*group)[i];
      std::uint32_t* file_pass = lookup_.pass_of(file.get());
      if (!file_pass || (previous && *file_pass != *previous))
        continue;
      if (!regex->matches(file->path().str()))
        continue;
      *file_pass = pass;
      narrowed.files.push_back(file);
      kept = true;
      if (i > 0 && !file->is_ref) {
        ++total_count_;
        total_size_ += file->size();
      }
    }
    if (kept)
      narrowed.groups.push_back(group);
  }
  filtered_ = std::move(narrowed);
  totals_valid_ = true;
  // A sub-list of groups in sort order is in that order itself.
  if (group_sort_ && !groups_in_sort_order()) {
    const GroupSort sort = *group_sort_;
    sort_groups(sort.key, sort.ascending);
  }
  invalidate_dupes();
}

void Results::ensure_totals() const {
  if (!totals_valid_)
    recalculate_totals();
}

void Results::recalculate_totals() const {
  total_count_ = 0;
  total_size_ = 0;
  // The duplicates of a group are in the lookup with that group and are not its reference, so of
  // markability only the flag and the filter are left to test.
  for (const GroupPtr& group : groups()) {
    for (const FilePtr& dupe : group->dupes()) {
      if (!dupe->is_ref && !hidden_by_filter(dupe.get())) {
        ++total_count_;
        total_size_ += dupe->size();
      }
    }
  }
  totals_valid_ = true;
}

void Results::sort_dupes(std::string_view key, bool ascending, bool delta) {
  if (!dupes_valid_ || dupes_.empty())
    dupes();
  DupeSort sort{std::string(key), ascending, delta};
  sort_dupe_list(sort);
  dupe_sort_ = std::move(sort);
}

void Results::sort_dupe_list(const DupeSort& sort) {
  stable_sort_by_key(dupes_, sort.ascending, [&](const FilePtr& dupe) {
    const GroupPtr group = get_group_of_duplicate(dupe.get());
    return group ? app_._get_dupe_sort_key(dupe, *group, sort.key, sort.delta)
                 : tscommon::SortValue();
  });
}

void Results::sort_groups(std::string_view key, bool ascending) {
  stable_sort_by_key(visible_groups(), ascending,
                     [&](const GroupPtr& group) { return app_._get_group_sort_key(*group, key); });
  group_sort_ = GroupSort{std::string(key), ascending};
  // A sort of the filtered groups leaves the others in their former order.
  groups_sorted_ = !filtered_;
}

bool Results::make_ref(const FilePtr& file) {
  const GroupPtr group = get_group_of_duplicate(file.get());
  if (!group)
    return false;
  const FilePtr former = group->ref();
  const bool was_markable = _is_markable(file);
  if (!group->switch_ref(file))
    return false;
  Markable::_remove_mark_flag(file);
  // The totals count markable duplicates: the former reference may now be one, the file is not.
  if (former != file && _is_markable(former))
    adjust_totals(1, former->size());
  if (was_markable)
    adjust_totals(-1, -file->size());
  // A group's key may follow its reference.
  groups_sorted_ = false;
  invalidate_dupes();
  is_modified_ = true;
  return true;
}

void Results::remove_duplicates(const std::vector<FilePtr>& files) {
  std::vector<GroupPtr> affected;
  std::unordered_set<const Group*> seen;
  std::unordered_set<const Group*> emptied;
  std::vector<FilePtr> dropped;
  for (const FilePtr& file : files) {
    const GroupPtr* found = lookup_.find(file.get());
    if (!found || (*found)->ref() == file)
      continue;
    const GroupPtr group = *found;
    const bool was_markable = _is_markable(file);
    // A group that may go takes its members with it; they leave the lookup too.
    std::vector<FilePtr> members;
    if (group->size() <= 2 || group->ref()->is_ref)
      members = group->ordered();
    group->remove_dupe(file.get(), /*discard_matches=*/false);
    lookup_.erase(file.get());
    Markable::_remove_mark_flag(file);
    dropped.push_back(file);
    if (was_markable)
      adjust_totals(-1, -file->size());
    if (!group->empty()) {
      if (seen.insert(group.get()).second)
        affected.push_back(group);
      continue;
    }
    emptied.insert(group.get());
    for (const FilePtr& member : members) {
      if (member == file)
        continue;
      lookup_.erase(member.get());
      Markable::_remove_mark_flag(member);
      dropped.push_back(member);
    }
  }
  if (dropped.empty())
    return;
  for (const GroupPtr& group : affected) {
    if (!group->empty())
      group->discard_matches();
  }
  auto is_emptied = [&](const GroupPtr& group) { return emptied.contains(group.get()); };
  std::erase_if(groups_, is_emptied);
  if (filtered_) {
    std::erase_if(filtered_->groups, is_emptied);
    // The dropped files have left the lookup.
    std::erase_if(filtered_->files,
                  [&](const FilePtr& file) { return lookup_.find(file.get()) == nullptr; });
  }
  // A group's key may follow its members.
  groups_sorted_ = false;
  invalidate_dupes();
  is_modified_ = !groups_.empty();
}

void Results::perform_on_marked(const Operation& op, bool remove_from_results) {
  problems_.clear();
  std::vector<FilePtr> done;
  // A copy: the operation may change what the flat list would hold.
  const std::vector<FilePtr> candidates = dupes();
  for (const FilePtr& file : candidates) {
    if (!is_marked(file))
      continue;
    try {
      op(file);
      done.push_back(file);
    } catch (const FSError& e) {
      problems_.push_back({file, e.what()});
    } catch (const std::system_error& e) {
      problems_.push_back({file, e.what()});
    }
  }
  if (!remove_from_results)
    return;
  remove_duplicates(done);
  mark_none();
  for (const Problem& problem : problems_)
    mark(problem.file);
}

std::string Results::stat_line() const {
  ensure_totals();
  std::size_t marked_count = 0;
  std::int64_t marked_size = 0;
  if (!filtered_) {
    marked_count = mark_count();
    marked_size = mark_inverted() ? total_size_ - stored_size_ : stored_size_;
  } else {
    // The stored marks of hidden files stay stored but count for nothing while they are hidden.
    std::size_t stored_count = 0;
    std::int64_t stored_size = 0;
    for (const FilePtr& file : stored_marks()) {
      if (_is_markable(file)) {
        ++stored_count;
        stored_size += file->size();
      }
    }
    marked_count = mark_inverted() ? total_count_ - stored_count : stored_count;
    marked_size = mark_inverted() ? total_size_ - stored_size : stored_size;
  }
  const std::size_t total_count = total_count_;
  const std::int64_t total_size = total_size_;
  auto size_text = [](std::int64_t size) {
    return tscommon::format_size(static_cast<double>(size), /*decimal=*/2);
  };
  std::string line =
      tscommon::fill_format(tscommon::tr("%d / %d (%s / %s) duplicates marked."),
                            {std::to_string(marked_count), std::to_string(total_count),
                             size_text(marked_size), size_text(total_size)});
  if (!filters_.empty()) {
    std::string joined;
    for (const std::string& filter : filters_)
      joined += (joined.empty() ? "" : " --> ") + filter;
    line += tscommon::fill_format(tscommon::tr(" filter: %s"), {joined});
  }
  return line;
}

} // namespace core
