#include "core/selection/directories.h"

#include "core/selection/xml_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <istream>
#include <ostream>
#include <pugixml.hpp>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utf8proc.h>

#include "core/files/fs_error.h"
#include "core/selection/exclude_list.h"
#include "tscommon/atomic_file.h"
#include "tscommon/log.h"
#include "tscommon/platform.h"
#include "tscommon/xml_writer.h"

namespace core {
namespace {

using tscommon::Path;

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Opens a folder for listing. Only a root may be reached through a symbolic link: below it,
// O_NOFOLLOW keeps a folder swapped for a link since it was listed from being followed.
DirHandle open_folder(const std::string& text, bool follow) {
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  if (!follow)
    flags |= O_NOFOLLOW;
  int fd = ::open(text.c_str(), flags);
  if (fd < 0)
    return nullptr;
  DIR* dir = ::fdopendir(fd);
  if (!dir)
    ::close(fd);
  return DirHandle(dir);
}

EntryStat entry_stat_of(const struct stat& st) {
  EntryStat entry;
  entry.is_link = S_ISLNK(st.st_mode);
  entry.is_file = S_ISREG(st.st_mode);
  entry.is_dir = S_ISDIR(st.st_mode);
  entry.size = static_cast<std::int64_t>(st.st_size);
  entry.mtime =
      static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
  return entry;
}

bool any_matches(const RegexList& patterns, std::string_view text) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const RegexPtr& pattern) { return pattern->matches(text); });
}

// Unicode lower case; bytes that are not UTF-8 are kept as they are.
std::string lower_case(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  size_t i = 0;
  while (i < text.size()) {
    utf8proc_int32_t codepoint;
    utf8proc_ssize_t length =
        utf8proc_iterate(bytes + i, static_cast<utf8proc_ssize_t>(text.size() - i), &codepoint);
    if (length <= 0) {
      out += text[i++];
      continue;
    }
    utf8proc_uint8_t encoded[4];
    utf8proc_ssize_t written = utf8proc_encode_char(utf8proc_tolower(codepoint), encoded);
    out.append(reinterpret_cast<const char*>(encoded), static_cast<size_t>(written));
    i += static_cast<size_t>(length);
  }
  return out;
}

// A whole number as written by people or by us: blanks around it and a sign allowed.
std::optional<int> parse_whole_number(std::string_view text) {
  constexpr std::string_view blanks = " \t\n\r\f\v";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos)
    return std::nullopt;
  text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-'))
      return std::nullopt;
  }
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

} // namespace

// The file walk of one get_files call: what stays the same from folder to folder, and buffers
// reused so that a file costs little more than its own object.
class Directories::FileWalk {
public:
  FileWalk(Directories& dirs, const FileVisitor& visit, const std::vector<FileClass>& classes,
           tscommon::Job& j)
      : dirs_(dirs), visit_(visit), classes_(classes), j_(j) {
    ExcludeList* list = dirs.exclude_list_;
    if (list && list->mark_count() > 0) {
      file_patterns_ = &list->compiled_files();
      path_patterns_ = &list->compiled_paths();
    }
  }

  // False when the visitor stopped the walk.
  bool walk_root(const Path& root) {
    pending_.clear();
    pending_.push_back({root, std::nullopt});
    while (!pending_.empty()) {
      Pending folder = std::move(pending_.back());
      pending_.pop_back();
      if (!visit_folder(folder))
        return false;
    }
    return true;
  }

private:
  struct Pending {
    Path path;
    // Absent for a root, whose ancestors the walk has not seen.
    std::optional<DirectoryState> parent_state;
  };

  bool visit_folder(const Pending& folder) {
    j_.check_if_cancelled();
    const DirectoryState state = folder.parent_state
                                     ? dirs_.state_below(folder.path, *folder.parent_state)
                                     : dirs_.get_state(folder.path);
    const bool take_files = state != DirectoryState::Excluded;
    // Below an Excluded folder only folders with states of their own can give files.
    if (!take_files && !dirs_.has_state_below(folder.path))
      return true;
    files_.clear();
    subfolders_.clear();
    try {
      if (!list(folder.path, take_files, /*follow=*/!folder.parent_state))
        return true;
    } catch (const std::system_error&) {
      return true;
    } catch (const InvalidPath&) {
      return true;
    }
    if (take_files) {
      tscommon::log::debug("Collected %zu files in folder %s", files_.size(), folder_text_.c_str());
      const bool is_ref = state == DirectoryState::Reference;
      for (std::shared_ptr<File>& file : files_) {
        file->is_ref = is_ref;
        if (!visit_(std::move(file)))
          return false;
      }
    }
    for (auto it = subfolders_.rbegin(); it != subfolders_.rend(); ++it)
      pending_.push_back({std::move(*it), state});
    return true;
  }

  // Fills files_ (when `take_files`) and subfolders_; false when the folder cannot be listed.
  bool list(const Path& folder, bool take_files, bool follow) {
    folder_text_ = folder.str();
    DirHandle dir = open_folder(folder_text_, follow);
    if (!dir)
      return false;
    const int fd = ::dirfd(dir.get());
    subfolder_names_.clear();
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(dir.get());
      if (!entry) {
        if (errno != 0)
          return false;
        break;
      }
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..")
        continue;
      unsigned char type = entry->d_type;
      struct stat st;
      bool have_stat = false;
      if (type == DT_UNKNOWN) {
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
          continue;
        have_stat = true;
        type = static_cast<unsigned char>(IFTODT(st.st_mode));
      }
      if (type == DT_DIR) {
        subfolder_names_.emplace_back(name);
        continue;
      }
      if (!take_files || is_excluded_file(name))
        continue;
      EntryStat stat;
      // Devices, pipes and sockets need no status query: no file class takes them.
      if (type == DT_REG || type == DT_LNK) {
        if (!have_stat && ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
          continue; // vanished since the listing
        stat = entry_stat_of(st);
      }
      Path path = folder / Path(name);
      if (std::shared_ptr<File> file = offer(path, stat))
        files_.push_back(std::move(file));
    }
    EntryStat folder_stat;
    folder_stat.is_dir = true;
    for (const std::string& name : subfolder_names_) {
      Path path = folder / Path(name);
      // A class may take a whole folder as one file; it is then not descended into.
      if (take_files) {
        if (std::shared_ptr<File> file = offer(path, folder_stat)) {
          files_.push_back(std::move(file));
          continue;
        }
      }
      subfolders_.push_back(std::move(path));
    }
    return true;
  }

  bool is_excluded_file(std::string_view name) {
    if (!file_patterns_)
      return false;
    if (any_matches(*file_patterns_, name))
      return true;
    if (path_patterns_->empty())
      return false;
    path_text_ = folder_text_;
    if (!path_text_.ends_with(tscommon::PATH_SEPARATOR))
      path_text_ += tscommon::PATH_SEPARATOR;
    path_text_ += name;
    return any_matches(*path_patterns_, path_text_);
  }

  // The first class that takes the entry makes its object; `path` is moved from only then.
  std::shared_ptr<File> offer(Path& path, const EntryStat& stat) {
    for (const FileClass& fileclass : classes_) {
      if (!fileclass.can_handle(path, stat))
        continue;
      std::shared_ptr<File> file = fileclass.make(std::move(path));
      // The walk's status query stands for the file's own.
      if (stat.is_file && !stat.is_link)
        file->set_stat(stat.size, stat.mtime);
      return file;
    }
    return nullptr;
  }

  Directories& dirs_;
  const FileVisitor& visit_;
  const std::vector<FileClass>& classes_;
  tscommon::Job& j_;
  // Null when no expression is enabled: names are then not tested at all.
  const RegexList* file_patterns_ = nullptr;
  const RegexList* path_patterns_ = nullptr;

  std::vector<Pending> pending_;
  std::vector<std::shared_ptr<File>> files_;
  std::vector<std::string> subfolder_names_;
  std::vector<Path> subfolders_;
  std::string folder_text_;
  std::string path_text_;
};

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
  state_index_.clear();
}

void Directories::add_path(const Path& path) {
  if (contains(path))
    throw AlreadyThereError();
  if (!path.exists())
    throw InvalidPathError();
  std::erase_if(roots_, [&](const Path& root) { return path.contains(root); });
  roots_.push_back(path);
}

std::vector<Path> Directories::get_subfolders(const Path& path) {
  std::vector<std::pair<std::string, Path>> keyed;
  try {
    for (Path& child : path.listdir()) {
      if (child.isdir())
        keyed.emplace_back(lower_case(child.name()), std::move(child));
    }
  } catch (const std::system_error&) {
    return {};
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Path> folders;
  folders.reserve(keyed.size());
  for (auto& [key, child] : keyed)
    folders.push_back(std::move(child));
  return folders;
}

std::optional<DirectoryState> Directories::stored_state(const Path& path) const {
  auto it = state_index_.find(path);
  if (it == state_index_.end())
    return std::nullopt;
  return states_[it->second].second;
}

void Directories::store_state(const Path& path, DirectoryState state) {
  auto [it, inserted] = state_index_.try_emplace(path, states_.size());
  if (inserted)
    states_.emplace_back(path, state);
  else
    states_[it->second].second = state;
}

std::optional<DirectoryState> Directories::default_state(const Path& path) const {
  const std::string_view name = path.name();
  if (exclude_list_ && exclude_list_->mark_count() > 0 &&
      any_matches(exclude_list_->compiled(), name))
    return DirectoryState::Excluded;
  if (name.starts_with('.'))
    return DirectoryState::Excluded;
  return std::nullopt;
}

DirectoryState Directories::state_below(const Path& path, DirectoryState parent_state) {
  if (auto stored = stored_state(path))
    return *stored;
  if (auto state = default_state(path)) {
    // Kept from now on, so that it is saved and survives changes of the exclusion list.
    store_state(path, *state);
    return *state;
  }
  // Without a state of its own a folder has its parent's, which is its nearest stored ancestor's.
  return parent_state;
}

DirectoryState Directories::get_state(const Path& path) {
  DirectoryState inherited = DirectoryState::Normal;
  std::size_t depth = 0;
  for (const auto& [stored, state] : states_) {
    if (stored.size() > depth && stored.is_parent_of(path)) {
      depth = stored.size();
      inherited = state;
    }
  }
  return state_below(path, inherited);
}

void Directories::set_state(const Path& path, DirectoryState state) {
  if (get_state(path) == state)
    return;
  if (has_state_below(path)) {
    std::erase_if(states_, [&](const auto& entry) { return path.is_parent_of(entry.first); });
    state_index_.clear();
    for (std::size_t i = 0; i < states_.size(); ++i)
      state_index_.emplace(states_[i].first, i);
  }
  store_state(path, state);
}

bool Directories::has_state_below(const Path& path) const {
  return std::any_of(states_.begin(), states_.end(),
                     [&](const auto& entry) { return path.is_parent_of(entry.first); });
}

void Directories::get_files(const FileVisitor& visit, const std::vector<FileClass>& fileclasses,
                            tscommon::Job& j) {
  FileWalk walk(*this, visit, fileclasses, j);
  const std::vector<Path> roots = roots_;
  for (const Path& root : roots) {
    if (!walk.walk_root(root))
      return;
  }
}

bool Directories::walk_folder(const std::shared_ptr<Folder>& folder,
                              std::optional<DirectoryState> parent_state, const FileVisitor& visit,
                              tscommon::Job& j) {
  j.check_if_cancelled();
  // The state is taken before the sub-folders are visited, so that a default state (.git) is
  // stored in time for them to inherit it.
  const DirectoryState state =
      parent_state ? state_below(folder->path(), *parent_state) : get_state(folder->path());
  if (state == DirectoryState::Excluded && !has_state_below(folder->path()))
    return true;
  const std::vector<std::shared_ptr<Folder>>* subfolders = nullptr;
  try {
    subfolders = &folder->subfolders();
  } catch (const std::system_error&) {
    return true;
  } catch (const InvalidPath&) {
    return true;
  }
  for (const std::shared_ptr<Folder>& subfolder : *subfolders) {
    if (!walk_folder(subfolder, state, visit, j))
      return false;
  }
  if (state == DirectoryState::Excluded)
    return true;
  folder->is_ref = state == DirectoryState::Reference;
  if (tscommon::log::enabled(tscommon::log::Level::debug))
    tscommon::log::debug("Yielding Folder %s state: %d", folder->repr().c_str(),
                         static_cast<int>(state));
  return visit(folder);
}

void Directories::get_folders(const FileVisitor& visit, const FileClass& folderclass,
                              tscommon::Job& j) {
  const std::vector<Path> roots = roots_;
  for (const Path& root : roots) {
    auto folder = std::dynamic_pointer_cast<Folder>(folderclass.make(root));
    if (!folder)
      throw std::logic_error("a folder class must make Folder objects");
    if (!walk_folder(folder, std::nullopt, visit, j))
      return;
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
  for (const auto& [path, state] : states_) {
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
  outfile.flush();
  if (!outfile)
    throw std::ios_base::failure("Could not write the folder selection");
}

void Directories::load_document(const pugi::xml_document& document) {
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
    std::optional<int> number = parse_whole_number(value);
    if (!number) {
      tscommon::log::warning("Skipped the state of '%s': '%s' is not a whole number", path, value);
      continue;
    }
    try {
      store_state(Path(path), static_cast<DirectoryState>(*number));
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
