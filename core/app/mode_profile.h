#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app/app_mode.h"
#include "core/files/file.h"
#include "core/results/sort_keys.h"
#include "core/scan/scanner.h"

namespace core {

// What the application mode decides for scans, loaded results and the result table.
struct ModeProfile {
  // The classes the walk offers names to, in order.
  std::vector<FileClass> fileclasses;
  // The mode's scanner; null while the mode cannot scan (the Picture mode before the front-end
  // installed its photo class).
  std::function<std::unique_ptr<Scanner>()> make_scanner;
  // The attributes read up front for the files of a loaded results file.
  std::vector<std::string> metadata_to_read;
  // The names of the result table's columns, the check-mark column first.
  std::vector<std::string> columns;
  SortKeyRules sort_rules;
};

ModeProfile mode_profile(AppMode mode);

// The photo class of the Picture mode, which decodes images and so lives with the front-end's
// toolkit: installed once at start-up, before any scan.
void set_picture_file_class(FileClass fileclass);

} // namespace core
