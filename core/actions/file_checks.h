#pragma once

#include "core/files/file.h"
#include "tscommon/path.h"

namespace core {

// Throws ChangedSinceScanError when the path's status (not following a symbolic link) differs
// from what the file object recorded at the scan: the size of a regular file, the modification
// time of anything. A file whose status was never read is read now and so passes.
void check_unchanged(File& file);

// Whether the two paths hold the same bytes: two regular files of equal contents, or two folder
// trees with the same names, equal files and symbolic links of equal targets. Reads only as far
// as the first difference. Throws std::system_error naming the path that cannot be read.
bool same_contents(const tscommon::Path& a, const tscommon::Path& b);

// Whether the two paths name one file (same device and file number, not following links); false
// when either is missing.
bool same_file(const tscommon::Path& a, const tscommon::Path& b);

// Whether anything, a dangling symbolic link included, is at the path.
bool lexists(const tscommon::Path& path);

} // namespace core
