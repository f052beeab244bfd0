#pragma once

#include <string>
#include <string_view>

#include "tscommon/path.h"

namespace tscommon {

// `text` with every byte other than ASCII letters, digits, "-", ".", "_", "~" and "/" written as
// "%XX" (upper-case hexadecimal), as URL paths and trash records hold them.
std::string percent_encode_path(std::string_view text);

// The "file://" address of a path, made absolute against the current folder first.
std::string local_file_url(const Path& path);

// `path` as an absolute path, against the current folder when it is relative. Throws
// std::system_error when the current folder cannot be read.
Path absolute_path(const Path& path);

} // namespace tscommon
