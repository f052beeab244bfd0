#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/grouping/group.h"

namespace cli {

// For people: a block per group, reference first, then a summary line.
std::string format_text(const std::vector<core::GroupPtr>& groups, std::size_t discarded);
// {"groups":[{"percentage":P,"files":[{"path":..,"size":..,"mtime":..,"is_ref":..,
// "percentage":Q},...]},...],"discarded":D}; the reference's percentage is null.
std::string format_json(const std::vector<core::GroupPtr>& groups, std::size_t discarded);
// The result table's columns: Group ID, Filename, Folder, Size (KB), Match %.
std::string format_csv(const std::vector<core::GroupPtr>& groups);

} // namespace cli
