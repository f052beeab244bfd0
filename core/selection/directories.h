#pragma once

// core/selection: what the user chose to scan and to leave out: the folder selection with its
// states and walks, the exclusion list, mark sets, the ignore list and the XML file they share.

#include <cstddef>
#include <exception>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/files/file.h"
#include "tscommon/job.h"
#include "tscommon/path.h"

namespace pugi {
class xml_document;
}

namespace core {

class ExcludeList;

// Stored in the directories file by number: the values must not change. A state read from a file
// may hold another number; it then counts as neither Reference nor Excluded.
enum class DirectoryState : int { Normal = 0, Reference = 1, Excluded = 2 };

// The path is a root or lies under one.
struct AlreadyThereError : std::exception {
  const char* what() const noexcept override { return "AlreadyThereError"; }
};
// The path does not exist.
struct InvalidPathError : std::exception {
  const char* what() const noexcept override { return "InvalidPathError"; }
};

// Receives each file (or folder) a walk hands out; answering false stops the walk.
using FileVisitor = std::function<bool(std::shared_ptr<File>)>;

// The user's folder selection: root folders, and states (Normal, Reference, Excluded) set on any
// folder and inherited by its sub-folders. Folders that the exclusion list matches by name, and
// folders whose name starts with ".", are Excluded by default.
class Directories {
public:
  // The exclusion list may be null; it must outlive the selection.
  explicit Directories(ExcludeList* exclude_list = nullptr);

  // Whether `path` is a root or lies under one.
  bool contains(const tscommon::Path& path) const;
  std::size_t size() const { return roots_.size(); }
  const tscommon::Path& operator[](std::size_t index) const { return roots_.at(index); }
  // Removes the root at `index` (std::out_of_range when there is none); stored states stay.
  void erase(std::size_t index);
  const std::vector<tscommon::Path>& roots() const { return roots_; }
  // The stored states in the order they were first stored.
  const std::vector<std::pair<tscommon::Path, DirectoryState>>& states() const { return states_; }
  ExcludeList* exclude_list() const { return exclude_list_; }
  // Forgets the roots and the stored states; the exclusion list stays.
  void clear();

  // AlreadyThereError when the selection already covers the path, InvalidPathError when it does
  // not exist; roots under the new one are replaced by it.
  void add_path(const tscommon::Path& path);
  // The folders in `path` (symbolic links to folders included), sorted by lower-cased name; empty
  // when it cannot be listed.
  static std::vector<tscommon::Path> get_subfolders(const tscommon::Path& path);

  // The stored state, else the default state (which is then stored), else the nearest stored
  // ancestor's, else Normal.
  DirectoryState get_state(const tscommon::Path& path);
  // Stores `state` unless the path already has it, dropping the stored states below the path.
  void set_state(const tscommon::Path& path, DirectoryState state);

  // Hands out the files to scan, root after root, each folder's files before its sub-folders',
  // in listing order. Symbolic links to folders are not followed, folders that cannot be listed
  // are passed over, and Excluded branches are skipped unless a state is stored below them.
  // Files of Reference folders come out with is_ref set. JobCancelled propagates.
  void get_files(const FileVisitor& visit,
                 const std::vector<FileClass>& fileclasses = {file_class()},
                 tscommon::Job& j = tscommon::nulljob());
  // Hands out the folders to scan, as objects of `folderclass`, each after its sub-folders, in
  // the order Folder::subfolders lists them; same rules as get_files.
  void get_folders(const FileVisitor& visit, const FileClass& folderclass = folder_class(),
                   tscommon::Job& j = tscommon::nulljob());
  // Whether get_files would give at least one file; stops at the first.
  bool has_any_file();

  // A document that cannot be read or parsed changes nothing. Adds to the current selection.
  void load_from_file(const tscommon::Path& infile);
  void load_from_file(std::istream& infile);
  // Throws std::system_error (path) or std::ios_base::failure (stream) when writing fails.
  void save_to_file(const tscommon::Path& outfile) const;
  void save_to_file(std::ostream& outfile) const;
  std::string to_xml() const;

private:
  class FileWalk;

  std::optional<DirectoryState> stored_state(const tscommon::Path& path) const;
  void store_state(const tscommon::Path& path, DirectoryState state);
  std::optional<DirectoryState> default_state(const tscommon::Path& path) const;
  // get_state for a folder whose parent's state is known.
  DirectoryState state_below(const tscommon::Path& path, DirectoryState parent_state);
  // Whether a state is stored for a path strictly under `path`.
  bool has_state_below(const tscommon::Path& path) const;
  // The folder walk below `folder`; false when the visitor stopped it.
  bool walk_folder(const std::shared_ptr<Folder>& folder,
                   std::optional<DirectoryState> parent_state, const FileVisitor& visit,
                   tscommon::Job& j);
  void load_document(const pugi::xml_document& document);

  ExcludeList* exclude_list_;
  std::vector<tscommon::Path> roots_;
  // Insertion-ordered map: the pairs in order, and an index from path to position.
  std::vector<std::pair<tscommon::Path, DirectoryState>> states_;
  std::unordered_map<tscommon::Path, std::size_t> state_index_;
};

} // namespace core
