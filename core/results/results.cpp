#include "core/results/results.h"

#include <algorithm>
#include <numeric>
#include <system_error>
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
  return !hidden_by_filter(file.get());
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
  } else {
    std::optional<tscommon::Regex> regex;
    try {
      regex.emplace(text, tscommon::Regex::caseless);
    } catch (const tscommon::RegexError& e) {
      tscommon::log::debug("Filter '%.*s' ignored: %s", static_cast<int>(text.size()), text.data(),
                           e.what());
      return;
    }
    filters_.emplace_back(text);
    // Each filter narrows what the previous ones let through; walking the groups rather than the
    // previous set keeps the kept files and groups in group order.
    Filtered narrowed;
    for (const GroupPtr& group : groups_) {
      bool kept = false;
      for (const FilePtr& file : *group) {
        if (filtered_ && !filtered_->index.contains(file.get()))
          continue;
        if (!regex->matches(file->path().str()))
          continue;
        narrowed.files.push_back(file);
        narrowed.index.insert(file.get());
        kept = true;
      }
      if (kept)
        narrowed.groups.push_back(group);
    }
    filtered_ = std::move(narrowed);
  }
  recalculate_totals();
  if (group_sort_) {
    const GroupSort sort = *group_sort_;
    sort_groups(sort.key, sort.ascending);
  }
  invalidate_dupes();
}

void Results::recalculate_totals() {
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
  if (former != file && _is_markable(former)) {
    ++total_count_;
    total_size_ += former->size();
  }
  if (was_markable) {
    --total_count_;
    total_size_ -= file->size();
  }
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
    if (was_markable) {
      --total_count_;
      total_size_ -= file->size();
    }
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
    for (const FilePtr& file : dropped)
      filtered_->index.erase(file.get());
    std::erase_if(filtered_->files,
                  [&](const FilePtr& file) { return !filtered_->index.contains(file.get()); });
  }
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
  std::size_t marked_count = 0;
  std::int64_t marked_size = 0;
  std::size_t total_count = total_count_;
  std::int64_t total_size = total_size_;
  if (!filtered_) {
    marked_count = mark_count();
    marked_size = mark_inverted() ? total_size_ - stored_size_ : stored_size_;
  } else {
    total_count = 0;
    total_size = 0;
    for (const FilePtr& file : filtered_->files) {
      if (!_is_markable(file))
        continue;
      const std::int64_t size = file->size();
      ++total_count;
      total_size += size;
      if (is_marked(file)) {
        ++marked_count;
        marked_size += size;
      }
    }
  }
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
