#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/grouping/group.h"
#include "core/selection/folder_walk.h"

namespace cli {

// For people: a block per group, reference first, then a summary line and, when not empty,
// `walk_note` (walk_summary) on a line of its own. Paths are shown with terminal_text.
std::string format_text(const std::vector<core::GroupPtr>& groups, std::size_t discarded,
                        const std::string& walk_note);
// "2 folders left out (1 hidden, 1 excluded); 3 files or folders could not be read", or the part
// that applies, or nothing.
std::string walk_summary(const core::WalkReport& report);
// {"groups":[{"percentage":P,"files":[{"path":..,"size":..,"mtime":..,"is_ref":..,
// "percentage":Q},...]},...],"discarded":D}; the reference's percentage is null. Paths that are not
// UTF-8 are written losslessly (append_json_string).
std::string format_json(const std::vector<core::GroupPtr>& groups, std::size_t discarded);
// The result table's columns: Group ID, Filename, Folder, Size (KB), Match %; names as their bytes.
std::string format_csv(const std::vector<core::GroupPtr>& groups);

} // namespace cli
