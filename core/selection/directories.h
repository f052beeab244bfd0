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
#include "core/selection/already_there_error.h"
#include "core/selection/directory_states.h"
#include "core/selection/folder_walk.h"
#include "tscommon/job.h"
#include "tscommon/path.h"

namespace pugi {
class xml_document;
}

namespace core {

class ExcludeList;

// The path does not exist.
struct InvalidPathError : std::exception {
  const char* what() const noexcept override { return "InvalidPathError"; }
};

// The user's folder selection: root folders, and states (Normal, Reference, Excluded) set on any
// folder and inherited by its sub-folders. Folders below a root that the exclusion list matches by
// name, and (unless the walk options say otherwise) folders whose name starts with ".", are
// Excluded by default.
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
  const std::vector<DirectoryStates::Entry>& states() const { return states_.entries(); }
  const DirectoryStates& stored_states() const { return states_; }
  ExcludeList* exclude_list() const { return exclude_list_; }
  // How the walks over this selection treat hidden folders and what they watch for.
  const WalkOptions& walk_options() const { return walk_options_; }
  WalkOptions& walk_options() { return walk_options_; }
  // Forgets the roots and the stored states; the exclusion list stays.
  void clear();

  // AlreadyThereError when the selection already covers the path, InvalidPathError when it does
  // not exist; roots under the new one are replaced by it.
  void add_path(const tscommon::Path& path);
  // The folders in `path` (symbolic links to folders included), sorted by lower-cased name; empty
  // when it cannot be listed.
  static std::vector<tscommon::Path> get_subfolders(const tscommon::Path& path);

  // The stored state, else the default state (which is then stored; roots have none: they are
  // scanned whatever their names), else the nearest stored ancestor's, else Normal.
  DirectoryState get_state(const tscommon::Path& path);
  // Stores `state` unless the path already has it, dropping the stored states below the path.
  void set_state(const tscommon::Path& path, DirectoryState state);

  // The walks of FolderWalk, run on the calling thread, which must own the selection; the default
  // states met are stored afterwards.
  void get_files(const FileVisitor& visit,
                 const std::vector<FileClass>& fileclasses = {file_class()},
                 tscommon::Job& j = tscommon::nulljob());
  void get_folders(const FileVisitor& visit, const FileClass& folderclass = folder_class(),
                   tscommon::Job& j = tscommon::nulljob());
  // Stores the default states a walk met (FolderWalk::found_states), unless states were stored
  // for those folders meanwhile.
  void store_found_states(const std::vector<DirectoryStates::Entry>& found);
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
  void load_document(const pugi::xml_document& document);

  ExcludeList* exclude_list_;
  std::vector<tscommon::Path> roots_;
  DirectoryStates states_;
  WalkOptions walk_options_;
};

} // namespace core
