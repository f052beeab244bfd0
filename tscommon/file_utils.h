#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tscommon/path.h"

namespace tscommon {

// Removes the folder at `path` when it holds nothing, or only files whose names are in
// `files_to_delete` (which it deletes first). Answers true when the folder was removed, false when
// it holds a sub-folder or another file, and absent when the path is missing, is not a folder
// (a symbolic link is not one), or an operating-system error stopped it (logged as a warning).
std::optional<bool> delete_if_empty(const Path& path,
                                    const std::vector<std::string>& files_to_delete = {});

} // namespace tscommon
