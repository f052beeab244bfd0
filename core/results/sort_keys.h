#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/file.h"
#include "core/grouping/group.h"
#include "tscommon/sort_value.h"

namespace core {

class Results;

// What the application mode and the current result table change in the sort keys.
struct SortKeyRules {
  // The Music and Picture modes sort folders as lower-case text; the Standard mode compares
  // folder paths component by component.
  bool folder_path_as_text = false;
  // The columns that show differences from the reference while delta values are on.
  std::vector<std::string> delta_columns;
  // The Picture mode's difference of the dimensions of a file from its reference's; empty in the
  // other modes.
  std::function<tscommon::SortValue(File& file, File& ref)> delta_dimensions;
};

// The key of a duplicate of `group` for sorting the flat list by `key`: its mark, its match with
// the reference, or its field's comparable value; with `delta`, a delta column's difference from
// the reference, and for any other column whether it equals the reference's value first, so that
// files that differ from their reference come first.
tscommon::SortValue dupe_sort_key(const Results& results, const FilePtr& dupe, const Group& group,
                                  std::string_view key, bool delta, const SortKeyRules& rules);

// The key of a group for sorting the groups by `key`: its percentage, its file count, its marked
// duplicates, or its reference's comparable value.
tscommon::SortValue group_sort_key(const Results& results, const Group& group, std::string_view key,
                                   const SortKeyRules& rules);

} // namespace core
