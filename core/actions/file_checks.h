#pragma once

#include <optional>
#include <sys/stat.h>

#include "core/files/file.h"
#include "tscommon/path.h"

namespace core {

// The status of whatever is at the path, a dangling symbolic link included, not following a link;
// absent when nothing is there. Throws std::system_error naming the path when the query fails
// otherwise (a folder on the way that cannot be searched): such a path may still hold a file.
std::optional<struct stat> entry_status(const tscommon::Path& path);

// Throws ChangedSinceScanError when `now`, the path's status just queried, differs from what the
// file object recorded at the scan: the size of a regular file, the modification time of
// anything. A file whose status was never read is read now and so passes.
void check_unchanged(File& file, const struct stat& now);

// Whether the two statuses are of one file (same device and file number).
bool same_file(const struct stat& a, const struct stat& b);

// Whether the two paths hold the same bytes: two regular files of equal contents, or two folder
// trees with the same names, equal files and symbolic links of equal targets. `sa` and `sb` are
// the paths' statuses as just queried: a regular file opened for reading must still be the file
// of its status, or the two count as different. Reads only as far as the first difference. Throws
// std::system_error naming the path that cannot be read.
bool same_contents(const tscommon::Path& a, const struct stat& sa, const tscommon::Path& b,
                   const struct stat& sb);

} // namespace core
