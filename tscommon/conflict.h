#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tscommon/path.h"

// Names that never overwrite: a name taken at a destination gets a bracketed counter in front,
// "[000] name", "[001] name", ...
namespace tscommon {

// Whether `name` starts with a conflict prefix: "[", three or more digits, "]" and a blank.
bool is_conflicted(std::string_view name);

// `name` without its conflict prefix (only the first one); unchanged when it has none.
std::string get_unconflicted_name(std::string_view name);

// The unconflicted form of `name` when it is not among `names_present`, else the first of
// "[000] name", "[001] name", ... that is not. Names are compared exactly, letter case included.
std::string get_conflicted_name(const std::vector<std::string>& names_present,
                                std::string_view name);

// Moves `source` to `destination`, never replacing anything. When the destination is an existing
// folder and the source is not a folder, the source goes inside it under its own name; when the
// destination name is taken, the source gets a conflicted name in the destination's folder.
// Across file systems the source is removed only after its copy is complete and flushed to disk.
// Answers the path the source now has; throws std::system_error naming the failing path.
Path smart_move(const Path& source, const Path& destination);

// Copies `source` to `destination` as smart_move chooses its name: a file with its contents and
// permission bits, a folder as a whole tree. Answers the path of the copy.
Path smart_copy(const Path& source, const Path& destination);

} // namespace tscommon
