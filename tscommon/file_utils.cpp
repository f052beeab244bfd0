#include "tscommon/file_utils.h"

#include <algorithm>

#include "tscommon/io_guard.h"

namespace tscommon {

std::optional<bool> delete_if_empty(const Path& path,
                                    const std::vector<std::string>& files_to_delete) {
  return log_io_error("delete_if_empty", path, [&](const Path& folder) -> std::optional<bool> {
    // Through a symbolic link the listed files would go and the final rmdir would then fail on
    // the link itself.
    if (!folder.isdir() || folder.islink())
      return std::nullopt;
    const std::vector<Path> contents = folder.listdir();
    const bool keeps_something = std::any_of(contents.begin(), contents.end(), [&](const Path& p) {
      return p.isdir() || std::find(files_to_delete.begin(), files_to_delete.end(), p.name()) ==
                              files_to_delete.end();
    });
    if (keeps_something)
      return false;
    for (const Path& p : contents)
      p.remove();
    folder.rmdir();
    return true;
  });
}

} // namespace tscommon
