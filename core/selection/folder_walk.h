#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

// A file as the system knows it, whatever path reaches it.
struct FileIdentity {
  dev_t device;
  ino_t inode;
  bool operator==(const FileIdentity&) const = default;
};

// How a walk treats what it meets; kept by the folder selection, copied by each walk.
struct WalkOptions {
  // Folders whose name starts with "." are Excluded by default.
  bool exclude_hidden = true;
  // A file whose handing out the walk notes (WalkReport::watched_found): the command line's
  // output file, which must never be replaced by the report of a scan that found it.
  std::optional<FileIdentity> watched;
};

// What a walk left out or could not read, for its owner to tell the user.
struct WalkReport {
  enum class Reason { hidden, excluded };
  struct LeftOut {
    tscommon::Path folder;
    Reason reason;
  };
  struct Unreadable {
    tscommon::Path path;
    // The system's error number (EACCES, ENAMETOOLONG...).
    int error;
  };
  // Each folder where an Excluded branch begins (below it nothing is counted again), in the
  // order met: hidden by its name's leading dot, or excluded by an expression or a state.
  std::vector<LeftOut> left_out;
  // Folders that could not be listed (or not to their end), entries that could not be queried,
  // files that cannot be read, and paths longer than the system takes. The files among them are
  // not handed out: nothing could be compared or done with them.
  std::vector<Unreadable> unreadable;
  // The expressions whose test of a name hit the matching limits, once each, in the order met;
  // the names concerned were kept (not excluded).
  std::vector<std::string> limit_hits;
  bool watched_found = false;

  std::size_t left_out_count(Reason reason) const;
};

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
  // listing order. Folders that cannot be listed and files that cannot be read are passed over
  // (and reported), and Excluded branches are skipped unless a state is stored below them. Files of
  // Reference folders come out with is_ref set; regular files keep the size and time the walk read.
  // JobCancelled propagates.
  void get_files(const FileVisitor& visit, const std::vector<FileClass>& fileclasses,
                 tscommon::Job& j = tscommon::nulljob());
  // Hands out the folders to scan, as objects of `folderclass` (which must make Folder objects),
  // each after its sub-folders, with their items as this walk listed them; same rules otherwise.
  void get_folders(const FileVisitor& visit, const FileClass& folderclass,
                   tscommon::Job& j = tscommon::nulljob());

  // The default states (Excluded by name) the walk met, in the order met, for the owner of the
  // selection to store once the walk is over.
  const std::vector<DirectoryStates::Entry>& found_states() const { return found_states_; }
  const WalkReport& report() const { return report_; }

private:
  struct IdentityHash {
    std::size_t operator()(const FileIdentity& id) const noexcept {
      return std::hash<dev_t>{}(id.device) * 31 + std::hash<ino_t>{}(id.inode);
    }
  };
  class Files;
  class Folders;

  // The state of a folder below one whose state is known; records a default state met, and the
  // folder when an Excluded branch begins there.
  DirectoryState state_below(const tscommon::Path& folder, DirectoryState parent_state);
  // A root is scanned whatever its name: only a stored state, its own or an ancestor's, counts.
  DirectoryState root_state(const tscommon::Path& root);
  // Whether one of `patterns` matches `text`. An expression that hits the matching limits on it
  // counts as not matching and is noted once; a combined pattern that hits them gives way to the
  // expressions it was made of (`each`). The job is asked then whether to go on, so that
  // cancelling never waits for a whole folder of such names.
  bool any_matches(const RegexList& patterns, const RegexList& each, std::string_view text);
  void note_limit_hit(const tscommon::Regex& pattern);
  // Notes what the system refused, unless the entry has simply gone (or is no folder any more).
  void note_unreadable(const tscommon::Path& path, int error);
  void note_found(const EntryStat& stat);
  // Whether a folder's files should be left unvisited and nothing below it can change that.
  bool prune(const tscommon::Path& folder, DirectoryState state) const;
  // False when this folder was visited before (or is being visited).
  bool first_visit(const EntryStat& folder);

  std::vector<tscommon::Path> roots_;
  DirectoryStates states_;
  // Null when no expression is enabled: names are then not tested at all.
  std::shared_ptr<const ExcludePatterns> patterns_;
  WalkOptions options_;
  std::vector<DirectoryStates::Entry> found_states_;
  WalkReport report_;
  std::unordered_set<FileIdentity, IdentityHash> visited_;
  // The job of the walk in progress.
  tscommon::Job* job_ = &tscommon::nulljob();
};

} // namespace core
