#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/files/file.h"
#include "core/selection/directory_states.h"
#include "core/selection/exclude_list.h"
#include "tscommon/job.h"
#include "tscommon/path.h"

namespace core {

class Directories;

// Receives each file (or folder) a walk hands out; answering false stops the walk.
using FileVisitor = std::function<bool(std::shared_ptr<File>)>;

// One walk over a folder selection. It is made on the thread that owns the selection and copies
// what it needs (roots, stored states, the exclusion patterns), so that it may then run on a worker
// thread while the selection and its exclusion list stay free to change and to be shown.
//
// A walk never enters a folder twice, however the roots are spelled: a folder reached again
// through a symbolic link given as a root, a bind mount or a root inside another is passed over,
// so no file is ever handed out twice. Hard links are separate directory entries and stay
// separate files. Below a root, symbolic links to folders are never followed.
class FolderWalk {
public:
  explicit FolderWalk(Directories& directories);

  // Hands out the files to scan, root after root, each folder's files before its sub-folders', in
  // listing order. Folders that cannot be listed are passed over, and Excluded branches are
  // skipped unless a state is stored below them. Files of Reference folders come out with is_ref
  // set; regular files keep the size and time the walk read. JobCancelled propagates.
  void get_files(const FileVisitor& visit, const std::vector<FileClass>& fileclasses,
                 tscommon::Job& j = tscommon::nulljob());
  // Hands out the folders to scan, as objects of `folderclass` (which must make Folder objects),
  // each after its sub-folders, with their items as this walk listed them; same rules otherwise.
  void get_folders(const FileVisitor& visit, const FileClass& folderclass,
                   tscommon::Job& j = tscommon::nulljob());

  // The default states (Excluded by name) the walk met, in the order met, for the owner of the
  // selection to store once the walk is over.
  const std::vector<DirectoryStates::Entry>& found_states() const { return found_states_; }

private:
  struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
  };
  struct IdentityHash {
    std::size_t operator()(const Identity& id) const noexcept {
      return std::hash<dev_t>{}(id.device) * 31 + std::hash<ino_t>{}(id.inode);
    }
  };
  class Files;
  class Folders;

  // The state of a folder below one whose state is known; records a default state met.
  DirectoryState state_below(const tscommon::Path& folder, DirectoryState parent_state);
  DirectoryState root_state(const tscommon::Path& root);
  // Whether a folder's files should be left unvisited and nothing below it can change that.
  bool prune(const tscommon::Path& folder, DirectoryState state) const;
  // False when this folder was visited before (or is being visited).
  bool first_visit(const EntryStat& folder);

  std::vector<tscommon::Path> roots_;
  DirectoryStates states_;
  // Null when no expression is enabled: names are then not tested at all.
  std::shared_ptr<const ExcludePatterns> patterns_;
  std::vector<DirectoryStates::Entry> found_states_;
  std::unordered_set<Identity, IdentityHash> visited_;
};

} // namespace core
