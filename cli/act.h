#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/grouping/group.h"
#include "core/scan/scan_type.h"

namespace cli {

// What --act asks to do to each duplicate.
struct ActRequest {
  // trash, delete, hardlink, symlink or clone.
  std::string action;
  bool dry_run = false;
  bool yes = false;
  core::ScanType scan_type = core::ScanType::Contents;
};

// Whether `action` is one --act knows.
bool is_act_action(const std::string& action);

// Acts on every duplicate of the groups (never a reference, never a file of a Reference folder)
// with the checks the application makes. A dry run lists what it would do. Otherwise, on a
// terminal it asks once; elsewhere it needs `yes`. Failures are listed on `err`, one line a
// file, and a summary goes to `out`. Answers the exit status: 0, or 1 when any file failed.
int act_on_groups(const ActRequest& request, const std::vector<core::GroupPtr>& groups,
                  std::FILE* out, std::FILE* err);

} // namespace cli
