/*
 * Turns a file or a whole group into one comparable value for the column being sorted. Columns
 * with a rule of their own are answered first, and whatever remains goes to cmp_value. The first
 * test that applies returns, so their order decides which rule wins.
 */
#include "core/results/sort_keys.h"

#include <algorithm>
#include <cstdint>

#include "core/files/sort_key.h"
#include "core/results/results.h"
#include "core/text/text.h"

namespace core {

tscommon::SortValue dupe_sort_key(const Results& results, const FilePtr& dupe, const Group& group,
                                  std::string_view key, bool delta, const SortKeyRules& rules) {
  const FilePtr ref = group.ref();
  if (rules.folder_path_as_text && key == "folder_path")
    return to_lower(dupe->folder_path().str());
  // Without a reference there is nothing to subtract, so the column falls through to its plain
  // value.
  if (rules.delta_dimensions && delta && key == "dimensions" && ref)
    return rules.delta_dimensions(*dupe, *ref);
  // Marks, percentages and counts return before the delta step, so `delta` leaves their keys
  // unchanged.
  if (key == "marked")
    return std::int64_t{results.is_marked(dupe)};
  if (key == "percentage") {
    const auto match = group.get_match_of(*dupe);
    return match ? tscommon::SortValue(match->percentage) : tscommon::SortValue();
  }
  if (key == "dupe_count")
    return 0;
  tscommon::SortValue value = cmp_value(*dupe, key);
  if (!delta || !ref)
    return value;
  const tscommon::SortValue ref_value = cmp_value(*ref, key);
  const bool is_delta_column = std::find(rules.delta_columns.begin(), rules.delta_columns.end(),
                                         key) != rules.delta_columns.end();
  if (is_delta_column)
    return value.minus(ref_value);
  // A value of 700 against a reference's 1000 gives {0, 700}; one equal to it gives {1, 1000}.
  const bool same = value == ref_value;
  return std::vector<tscommon::SortValue>{std::int64_t{same}, std::move(value)};
}

tscommon::SortValue group_sort_key(const Results& results, const Group& group, std::string_view key,
                                   const SortKeyRules& rules) {
  const FilePtr ref = group.ref();
  // A group without a reference gets an empty key whatever the column, even for its count.
  if (!ref)
    return {};
  if (rules.folder_path_as_text && key == "folder_path")
    return to_lower(ref->folder_path().str());
  if (key == "percentage")
    return group.percentage();
  if (key == "dupe_count")
    return static_cast<std::int64_t>(group.size());
  if (key == "marked") {
    std::int64_t marked = 0;
    for (const FilePtr& dupe : group.dupes())
      marked += results.is_marked(dupe) ? 1 : 0;
    return marked;
  }
  return cmp_value(*ref, key);
}

} // namespace core
