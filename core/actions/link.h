#pragma once

#include <optional>
#include <string>

#include "tscommon/path.h"

namespace core {

// What replaces a deleted duplicate. A clone replaces nothing: the duplicate keeps its name, file
// number and metadata, and its blocks become the reference's.
enum class LinkType { Symbolic, Hard, Clone };

// Creates, in `folder`, a hard link to `target` or a symbolic link holding `target`'s full path,
// under a hidden name no entry holds, and answers that path. Throws std::system_error naming the
// target or the folder.
tscommon::Path make_temporary_link(const tscommon::Path& target, const tscommon::Path& folder,
                                   bool hard);

// Exchanges the two entries atomically, so that neither path is ever empty. Throws
// std::system_error naming `a`.
void exchange_entries(const tscommon::Path& a, const tscommon::Path& b);

// Renames `source` to `dest` unless `dest` exists; atomic. Throws std::system_error naming
// `dest`.
void rename_noreplace(const tscommon::Path& source, const tscommon::Path& dest);

// Absent when the file system of the regular file at `path` shares blocks between files on
// request; otherwise the reason, for the user.
std::optional<std::string> clone_unsupported_reason(const tscommon::Path& path);

// Makes `dupe` share the blocks of `reference`. The kernel compares the bytes under its own lock
// and shares only equal ranges: ContentsDifferError when they differ, std::system_error when
// the file system refuses.
void clone_from_reference(const tscommon::Path& dupe, const tscommon::Path& reference);

} // namespace core
