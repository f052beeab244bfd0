/*
 * Copies or moves a file to a folder worked out from the destination type, and removes folders
 * that were left empty. copy_or_move gets the target folder from copy_move_target_folder and
 * creates it if needed.
 */
#include "core/actions/file_operations.h"

#include <algorithm>
#include <string>

#include "tscommon/conflict.h"
#include "tscommon/file_utils.h"
#include "tscommon/log.h"

namespace core {

using tscommon::Path;

void clean_empty_dirs(const Path& folder) {
  Path current = folder;
  // Climbs until a folder is not removed; the size test keeps a path of a single part from being
  // tried.
  while (current.size() > 1 && tscommon::delete_if_empty(current, {".DS_Store"}) == true)
    current = current.parent();
}

Path copy_move_target_folder(const Path& file, const Path& destination, DestType type,
                             const std::vector<Path>& roots) {
  const Path folder = file.parent();
  switch (type) {
  case DestType::Direct:
    return destination;
  case DestType::Absolute:
    return destination / folder.remove_drive_letter();
  case DestType::Relative:
    break;
  }
  // The first root containing the file wins. If none does, the whole folder path is kept, as for
  // Absolute.
  auto root = std::find_if(roots.begin(), roots.end(),
                           [&](const Path& candidate) { return candidate.contains(file); });
  Path rest = folder.remove_drive_letter();
  if (root != roots.end()) {
    const Path location = root->remove_drive_letter();
    std::size_t common = 0;
    // With root /home/u/pics and file /home/u/pics/2020/a.jpg, the shared leading parts are
    // dropped and 2020 is left, to go under the destination.
    while (common < location.size() && common < rest.size() &&
           location[static_cast<int>(common)] == rest[static_cast<int>(common)])
      ++common;
    rest = rest.slice(static_cast<int>(common));
  }
  return destination / rest;
}

Path copy_or_move(const Path& file, bool copy, const Path& destination, DestType type,
                  const std::vector<Path>& roots, bool clean_empty) {
  const Path folder = copy_move_target_folder(file, destination, type, roots);
  if (!folder.exists())
    folder.makedirs();
  const Path target = folder / Path(std::vector<std::string>{std::string(file.name())});
  tscommon::log::debug("Copy/Move operation from '%s' to '%s'", file.str().c_str(),
                       target.str().c_str());
  if (copy)
    return tscommon::smart_copy(file, target);
  const Path moved = tscommon::smart_move(file, target);
  // Only a move can empty the source folder, so a copy returns before this.
  if (clean_empty)
    clean_empty_dirs(file.parent());
  return moved;
}

} // namespace core
