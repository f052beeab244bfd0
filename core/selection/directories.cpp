/*
 * Keeps the chosen root folders and the states stored on folders, works out the state of a folder,
 * and reads and writes both as XML. Roots enter through add_path, which keeps them from nesting.
 * Asking for a state can itself store one, since a default is kept once found. The file and folder
 * walks run through FolderWalk and pass on the states they met when they end. Loading takes the
 * roots first and then the states.
 */
#include "core/selection/directories.h"

#include "core/selection/xml_file.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <istream>
#include <ostream>
#include <pugixml.hpp>
#include <stdexcept>
#include <system_error>

#include "core/selection/exclude_list.h"
#include "core/text/text.h"
#include "tscommon/atomic_file.h"
#include "tscommon/log.h"
#include "tscommon/util.h"
#include "tscommon/xml_writer.h"

namespace core {

using tscommon::Path;

Directories::Directories(ExcludeList* exclude_list) : exclude_list_(exclude_list) {}

bool Directories::contains(const Path& path) const {
  return std::any_of(roots_.begin(), roots_.end(),
                     [&](const Path& root) { return root.contains(path); });
}

void Directories::erase(std::size_t index) {
  if (index >= roots_.size())
    throw std::out_of_range("no root at that index");
  roots_.erase(roots_.begin() + static_cast<std::ptrdiff_t>(index));
}

void Directories::clear() {
  roots_.clear();
  states_.clear();
}

void Directories::add_path(const Path& path) {
  if (contains(path))
    throw AlreadyThereError();
  if (!path.exists())
    throw InvalidPathError();
  // The check above refuses a path under a root, and this drops the roots under the new path, so
  // no root lies inside another. With /a/b and /a/c chosen, adding /a leaves just /a.
  std::erase_if(roots_, [&](const Path& root) { return path.contains(root); });
  roots_.push_back(path);
}

std::vector<Path> Directories::get_subfolders(const Path& path) {
  std::vector<std::pair<std::string, Path>> keyed;
  try {
    for (Path& child : path.listdir()) {
      // The lower-cased name is made once as the sort key. It is complete before the pair is
      // built, so moving the child in the same call does not disturb it.
      if (child.isdir())
        keyed.emplace_back(to_lower(child.name()), std::move(child));
    }
  } catch (const std::system_error&) {
    // An error partway also discards the folders already gathered.
    return {};
  }
  // Stable, so names that differ only in case keep the order of the listing.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Path> folders;
  folders.reserve(keyed.size());
  for (auto& [key, child] : keyed)
    folders.push_back(std::move(child));
  return folders;
}

DirectoryState Directories::get_state(const Path& path) {
  if (auto stored = states_.stored(path))
    return *stored;
  if (std::find(roots_.begin(), roots_.end(), path) != roots_.end())
    return states_.inherited(path);
  // A list without marked expressions is treated as no list, so its patterns are not asked for.
  const ExcludeList* list =
      exclude_list_ && exclude_list_->mark_count() > 0 ? exclude_list_ : nullptr;
  if (auto state = default_state(path, list ? exclude_list_->patterns().get() : nullptr,
                                 walk_options_.exclude_hidden)) {
    // Kept from now on, so that it is saved and survives changes of the exclusion list.
    states_.store(path, *state);
    return *state;
  }
  return states_.inherited(path);
}

void Directories::set_state(const Path& path, DirectoryState state) {
  // This call may store a default state first. When the state is already equal, the states stored
  // below the path survive; otherwise they are erased, so that sub-folders inherit the new one.
  if (get_state(path) == state)
    return;
  states_.erase_below(path);
  states_.store(path, state);
}

void Directories::get_files(const FileVisitor& visit, const std::vector<FileClass>& fileclasses,
                            tscommon::Job& j) {
  FolderWalk walk(*this);
  walk.get_files(visit, fileclasses, j);
  // Runs after the walk has ended, so a walk that throws stores nothing.
  store_found_states(walk.found_states());
}

void Directories::get_folders(const FileVisitor& visit, const FileClass& folderclass,
                              tscommon::Job& j) {
  FolderWalk walk(*this);
  walk.get_folders(visit, folderclass, j);
  store_found_states(walk.found_states());
}

void Directories::store_found_states(const std::vector<DirectoryStates::Entry>& found) {
  for (const auto& [path, state] : found) {
    if (!states_.stored(path))
      states_.store(path, state);
  }
}

bool Directories::has_any_file() {
  bool found = false;
  get_files([&](const std::shared_ptr<File>&) {
    found = true;
    return false;
  });
  return found;
}

std::string Directories::to_xml() const {
  tscommon::XmlWriter writer;
  writer.open("directories");
  for (const Path& root : roots_) {
    writer.open("root_directory", {{"path", root.str()}});
    writer.close();
  }
  for (const auto& [path, state] : states_.entries()) {
    // The state is saved as its number, so renumbering the DirectoryState values would change the
    // meaning of saved selections.
    writer.open("state",
                {{"path", path.str()}, {"value", std::to_string(static_cast<int>(state))}});
    writer.close();
  }
  return writer.finish();
}

void Directories::save_to_file(const Path& outfile) const {
  tscommon::write_file_atomically(outfile, to_xml());
}

void Directories::save_to_file(std::ostream& outfile) const {
  outfile << to_xml();
  // Flushing first brings out write errors still hidden by buffering, so that the check below sees
  // them.
  outfile.flush();
  if (!outfile)
    throw std::ios_base::failure("Could not write the folder selection");
}

void Directories::load_document(const pugi::xml_document& document) {
  // Each root is tried by itself, so one that no longer exists or is already covered is passed
  // over and the rest still load. It is then missing from the next save too.
  for (const pugi::xpath_node& node : document.select_nodes("//root_directory[@path]")) {
    try {
      add_path(Path(node.node().attribute("path").value()));
    } catch (const AlreadyThereError&) {
    } catch (const InvalidPathError&) {
    } catch (const std::invalid_argument&) {
      // A path text no file name can hold; nothing to add.
    }
  }
  for (const pugi::xpath_node& node : document.select_nodes("//state[@path and @value]")) {
    const char* path = node.node().attribute("path").value();
    const char* value = node.node().attribute("value").value();
    if (*path == '\0') {
      // An empty path would stand above every folder and give them all its state.
      tscommon::log::warning("Skipped a state without a path");
      continue;
    }
    std::optional<std::int64_t> number = tscommon::parse_whole_number(value);
    // The number is parsed as 64 bits and must be in the range of int before the cast: 3000000000
    // is skipped, not wrapped.
    if (!number || *number < INT_MIN || *number > INT_MAX) {
      tscommon::log::warning("Skipped the state of '%s': '%s' is not a whole number", path, value);
      continue;
    }
    try {
      // Stored directly, because set_state would erase the states below the path: with /a/b listed
      // before /a, the state of /a/b would be lost. Folders that no longer exist keep their
      // states, as nothing here checks the disk.
      states_.store(Path(path), static_cast<DirectoryState>(*number));
    } catch (const std::invalid_argument&) {
      tscommon::log::warning("Skipped the state of an invalid path '%s'", path);
    }
  }
}

void Directories::load_from_file(const Path& infile) {
  pugi::xml_document document;
  if (!load_xml_file(infile, document))
    return;
  load_document(document);
}

void Directories::load_from_file(std::istream& infile) {
  pugi::xml_document document;
  if (!document.load(infile))
    return;
  load_document(document);
}

} // namespace core
