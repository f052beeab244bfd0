#pragma once

#include <string_view>

#include "tscommon/path.h"

namespace tscommon {

// Replaces `target` with `contents` through a temporary file in the same folder, flushed to disk
// and renamed over the target, so that a crash or a full disk never leaves a truncated file.
// Throws std::system_error; the target is then untouched and the temporary file removed.
void write_file_atomically(const Path& target, std::string_view contents);

} // namespace tscommon
