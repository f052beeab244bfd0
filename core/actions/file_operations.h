#pragma once

#include <vector>

#include "core/app/app_mode.h"
#include "tscommon/path.h"

namespace core {

// From `folder` upwards, removes each folder that holds nothing but ".DS_Store" files (which go
// with it), and stops at the first that holds anything else or cannot be removed (logged).
void clean_empty_dirs(const tscommon::Path& folder);

// The folder a copied or moved file goes to: `destination` itself (Direct); with the file's
// folder path appended, drive letter dropped (Absolute); or with only the part of that path below
// the first of `roots` holding the file (Relative, as Absolute when none holds it).
tscommon::Path copy_move_target_folder(const tscommon::Path& file,
                                       const tscommon::Path& destination, DestType type,
                                       const std::vector<tscommon::Path>& roots);

// Copies or moves the file or folder at `file` into its target folder (created when missing),
// never replacing anything: a taken name gets a conflict prefix. A move then cleans up the
// folders it emptied when `clean_empty` holds. Answers the new path; throws std::system_error.
tscommon::Path copy_or_move(const tscommon::Path& file, bool copy,
                            const tscommon::Path& destination, DestType type,
                            const std::vector<tscommon::Path>& roots, bool clean_empty);

} // namespace core
