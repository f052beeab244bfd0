#pragma once

// core/results: the current result set with its marks, filter, sorts and totals, and its file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/file.h"
#include "core/grouping/group.h"
#include "core/results/file_group_index.h"
#include "core/selection/markable.h"
#include "tscommon/sort_value.h"

namespace core {

// What Results asks of the object that owns it (the coordinator): the sort keys, which depend on
// the application mode and on the columns of the current result table.
class ResultsOwner {
public:
  virtual ~ResultsOwner() = default;
  // The key of `dupe`, a member of `group`, for sorting the flat list of duplicates by `key`.
  virtual tscommon::SortValue _get_dupe_sort_key(const FilePtr& dupe, const Group& group,
                                                 std::string_view key, bool delta) = 0;
  virtual tscommon::SortValue _get_group_sort_key(const Group& group, std::string_view key) = 0;
};

// A file that an operation of perform_on_marked failed on, with the error's text.
struct Problem {
  FilePtr file;
  std::string message;
};

// The outcome of the latest scan or loaded results file: the groups, and on top of them the user's
// marks, a text filter, the sort orders, running totals for the statistics line, the problems of
// the last file operation and the unsaved flag. It notifies nobody: its owner does after each
// change.
//
// Marks are a mark set of files. Only duplicates can be marked: never a group's reference, a file
// of a Reference folder, a file in no group, or a file hidden by a filter.
class Results : private Markable<FilePtr> {
public:
  explicit Results(ResultsOwner& app);
  Results(const Results&) = delete;
  Results& operator=(const Results&) = delete;

  // The visible groups: those a filter in force lets through, else every group.
  const std::vector<GroupPtr>& groups() const;
  // Replaces the result set: marks cleared, lookup rebuilt, the filters in force applied again to
  // the new groups.
  void set_groups(std::vector<GroupPtr> groups);
  // The duplicates (references excluded) of the visible groups, group after group, only those
  // that pass the filter, in the order of the last sort_dupes. Built on demand and kept until the
  // result set, the filter or a reference changes.
  const std::vector<FilePtr>& dupes();
  // Null when the file is in no group.
  GroupPtr get_group_of_duplicate(const File* file) const;

  bool is_markable(const FilePtr& file) const { return _is_markable(file); }
  using Markable::is_marked;
  using Markable::mark;
  using Markable::mark_count;
  using Markable::mark_inverted;
  using Markable::mark_multiple;
  using Markable::mark_toggle;
  using Markable::mark_toggle_multiple;
  using Markable::unmark;
  using Markable::unmark_multiple;
  // While a filter is in force these act on the files it lets through, and the marks of hidden
  // files stay as they are; otherwise they flip the mark set's flag and take constant time.
  void mark_all();
  void mark_invert();
  void mark_none();

  // Narrows the visible files to those whose full path the expression matches somewhere, letter
  // case aside; each filter narrows the result of the previous one. The empty text clears every
  // filter. A text that does not compile changes nothing.
  void apply_filter(std::string_view text);
  // The filters in force, in the order applied; empty without a filter.
  const std::vector<std::string>& filters() const { return filters_; }

  // Stable sorts by the owner's keys; descending keeps equal keys in their previous order. Both
  // are remembered and applied again when the list is rebuilt or the filter changes.
  void sort_dupes(std::string_view key, bool ascending = true, bool delta = false);
  void sort_groups(std::string_view key, bool ascending = true);

  // Makes `file` the reference of its group; false, with nothing changed, when the group refuses
  // (its reference lies in a Reference folder) or the file is in no group.
  bool make_ref(const FilePtr& file);
  // Re-orders each visible group by `key` (Reference-folder files first, stable), the new
  // references losing their marks and the totals following as for make_ref; answers how many
  // groups changed order (defined in prioritize_groups.cpp).
  std::size_t reprioritize(const KeyFunc& key);
  // Removes the duplicates from their groups; a group left with one file, or with Reference-folder
  // files alone, goes. References and files in no group are skipped.
  void remove_duplicates(const std::vector<FilePtr>& files);

  using Operation = std::function<void(const FilePtr&)>;
  // Runs `op` on each marked file of the flat list, in its order. A file-system or input/output
  // error (FSError, std::system_error) becomes an entry of problems() and the next file follows;
  // any other exception ends the call. With `remove_from_results`, the files done leave the
  // results and the failed ones stay, the only ones marked.
  void perform_on_marked(const Operation& op, bool remove_from_results);

  // "2 / 5 (1.21 KB / 10.00 KB) duplicates marked.", then " filter: a --> b" while filters are in
  // force; translated.
  std::string stat_line() const;

  const std::vector<Problem>& problems() const { return problems_; }
  std::vector<Problem>& problems() { return problems_; }
  // Whether the result set differs from what was last loaded or saved.
  bool is_modified() const { return is_modified_; }
  void set_modified(bool modified) { is_modified_ = modified; }

private:
  // The files a filter lets through carry its pass number in the lookup.
  struct Filtered {
    // In group order; references included.
    std::vector<FilePtr> files;
    std::vector<GroupPtr> groups;
  };
  struct DupeSort {
    std::string key;
    bool ascending = true;
    bool delta = false;
  };
  struct GroupSort {
    std::string key;
    bool ascending = true;
  };

  bool _is_markable(const FilePtr& file) const override;
  std::size_t _get_markable_count() const override {
    ensure_totals();
    return total_count_;
  }
  void _did_mark(const FilePtr& file) override { stored_size_ += file->size(); }
  void _did_unmark(const FilePtr& file) override { stored_size_ -= file->size(); }

  // Whether a filter in force hides the file; one that lets nothing through hides every file, so
  // that nothing out of sight can be marked and the totals stay those of the visible groups.
  bool hidden_by_filter(const File* file) const {
    if (!filtered_)
      return false;
    const std::uint32_t* pass = lookup_.pass_of(file);
    return !pass || *pass != filter_pass_;
  }
  std::vector<GroupPtr>& visible_groups() { return filtered_ ? filtered_->groups : groups_; }
  // Counts the totals again when a change left them unknown; clearing a filter leaves them so,
  // since the next filter, applied right after it, counts them on its way.
  void ensure_totals() const;
  void recalculate_totals() const;
  // Adds a change of the totals, unless they are unknown and counted later anyway.
  void adjust_totals(std::ptrdiff_t count, std::int64_t size) {
    if (!totals_valid_)
      return;
    total_count_ = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(total_count_) + count);
    total_size_ += size;
  }
  // Whether the groups are in the order of the remembered group sort, by keys that have not
  // changed since: then every filtered sub-list is too, and neither needs sorting again. A sort
  // by marks is never trusted, since marks change without the results' knowing.
  bool groups_in_sort_order() const {
    return groups_sorted_ && group_sort_ && group_sort_->key != "marked";
  }
  void sort_dupe_list(const DupeSort& sort);
  void invalidate_dupes() { dupes_valid_ = false; }

  ResultsOwner& app_;
  std::vector<GroupPtr> groups_;
  // Every file of every group, references included, to its group.
  detail::FileGroupIndex lookup_;
  std::vector<std::string> filters_;
  // Present while a filter is in force.
  std::optional<Filtered> filtered_;
  // The pass number of the filter in force, in the lookup's entries.
  std::uint32_t filter_pass_ = 0;
  // groups_ was last sorted by group_sort_, and no reference or member changed since.
  bool groups_sorted_ = false;
  std::optional<GroupSort> group_sort_;
  std::optional<DupeSort> dupe_sort_;
  std::vector<FilePtr> dupes_;
  bool dupes_valid_ = false;
  // The markable duplicates of the visible groups, and their summed size; counted on demand
  // when not valid.
  mutable std::size_t total_count_ = 0;
  mutable std::int64_t total_size_ = 0;
  mutable bool totals_valid_ = true;
  // The summed size of the mark set's stored files (the unmarked ones while marks are inverted).
  std::int64_t stored_size_ = 0;
  std::vector<Problem> problems_;
  bool is_modified_ = false;
};

} // namespace core
