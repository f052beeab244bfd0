#include "core/selection/folder_walk.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "core/selection/directories.h"
#include "tscommon/log.h"
#include "tscommon/parallel.h"
#include "tscommon/platform.h"

namespace core {
namespace {

using tscommon::Path;

// Whether a file's path is within what the system takes for one path: a longer one can be listed
// through its folder but never opened by its name.
bool fits_path_limit(std::string_view folder, std::string_view name) {
  return folder.size() + 1 + name.size() < PATH_MAX;
}

// Threads that read folders ahead of a walk, and make the objects of their files: one a core to
// begin with (three at least), and twelve once the walk waits on a cold disk, which answers many
// requests at once (twelve in flight list a cold tree about twice as fast as three). With a warm
// cache, threads beyond the cores would only contend for them.
constexpr unsigned FEWEST_LISTING_THREADS = 3;
constexpr unsigned MOST_LISTING_THREADS = 12;

unsigned first_listing_threads() {
  return static_cast<unsigned>(std::clamp<std::size_t>(
      tscommon::core_count(), FEWEST_LISTING_THREADS, MOST_LISTING_THREADS));
}

// Who the walk runs as, so that most files' permission bits tell whether we may read them without
// a second query each. Taken when a walk starts: a process may change its identity in between.
class ReadAccess {
public:
  ReadAccess() : user_(::geteuid()), group_(::getegid()) {
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
      groups_.resize(static_cast<std::size_t>(count));
      groups_.resize(static_cast<std::size_t>(std::max(::getgroups(count, groups_.data()), 0)));
    }
  }

  // True when the bits grant reading the way the system checks them (owner, else group, else
  // others). False means only that they do not settle it: access lists, or bits that deny us,
  // are left to the system. A file whose read fails later still has no digest and matches
  // nothing.
  bool bits_grant_read(const EntryStat& stat) const {
    if (user_ == 0)
      return stat.is_file; // the superuser reads any regular file
    if (stat.owner == user_)
      return (stat.mode & S_IRUSR) != 0;
    if (in_group(stat.group))
      return (stat.mode & S_IRGRP) != 0;
    return (stat.mode & S_IROTH) != 0;
  }

private:
  bool in_group(gid_t group) const {
    return group == group_ || std::find(groups_.begin(), groups_.end(), group) != groups_.end();
  }

  uid_t user_;
  gid_t group_;
  std::vector<gid_t> groups_;
};

} // namespace

std::size_t WalkReport::left_out_count(Reason reason) const {
  return static_cast<std::size_t>(std::count_if(
      left_out.begin(), left_out.end(), [&](const LeftOut& l) { return l.reason == reason; }));
}

FolderWalk::FolderWalk(Directories& directories)
    : roots_(directories.roots()), states_(directories.stored_states()),
      options_(directories.walk_options()) {
  if (ExcludeList* list = directories.exclude_list(); list && list->mark_count() > 0)
    patterns_ = list->patterns();
}

void FolderWalk::note_limit_hit(const tscommon::Regex& pattern) {
  if (std::find(report_.limit_hits.begin(), report_.limit_hits.end(), pattern.pattern()) ==
      report_.limit_hits.end()) {
    report_.limit_hits.push_back(pattern.pattern());
    tscommon::log::warning("The exclusion expression \"%s\" hit the matching limits; the names it "
                           "could not decide are kept",
                           pattern.pattern().c_str());
  }
}

bool FolderWalk::any_matches(const RegexList& patterns, const RegexList& each,
                             std::string_view text) {
  using Outcome = tscommon::Regex::Outcome;
  for (const RegexPtr& pattern : patterns) {
    const Outcome outcome = pattern->test(text);
    if (outcome == Outcome::match)
      return true;
    if (outcome == Outcome::no_match)
      continue;
    job_->check_if_cancelled();
    if (std::find(each.begin(), each.end(), pattern) != each.end()) {
      note_limit_hit(*pattern);
      continue;
    }
    for (const RegexPtr& single : each) {
      const Outcome single_outcome = single->test(text);
      if (single_outcome == Outcome::match)
        return true;
      if (single_outcome == Outcome::limit_hit)
        note_limit_hit(*single);
    }
  }
  return false;
}

void FolderWalk::note_unreadable(const Path& path, int error) {
  if (error == ENOENT || error == ENOTDIR || error == ELOOP)
    return;
  // Info only: the report carries it to the owner, who tells the user once for all of them.
  tscommon::log::info("Could not read %s: %s", path.str().c_str(),
                      std::generic_category().message(error).c_str());
  report_.unreadable.push_back({path, error});
}

void FolderWalk::note_found(const EntryStat& stat) {
  if (options_.watched && options_.watched->device == stat.device &&
      options_.watched->inode == stat.inode)
    report_.watched_found = true;
}

DirectoryState FolderWalk::state_below(const Path& folder, DirectoryState parent_state) {
  if (auto stored = states_.stored(folder)) {
    if (*stored == DirectoryState::Excluded && parent_state != DirectoryState::Excluded)
      report_.left_out.push_back({folder, WalkReport::Reason::excluded});
    return *stored;
  }
  const std::string_view name = folder.name();
  std::optional<WalkReport::Reason> reason;
  // A dot-folder counts as hidden whichever rule left it out (the default expressions have one
  // for dot names too).
  const bool hidden = name.starts_with('.');
  if ((patterns_ && any_matches(patterns_->folders, patterns_->folders_each, name)) ||
      (options_.exclude_hidden && hidden))
    reason = hidden ? WalkReport::Reason::hidden : WalkReport::Reason::excluded;
  if (!reason)
    return parent_state;
  // Kept for the walk's own use, and for the owner to store: it is then saved and survives
  // changes of the exclusion list.
  states_.store(folder, DirectoryState::Excluded);
  found_states_.emplace_back(folder, DirectoryState::Excluded);
  if (parent_state != DirectoryState::Excluded)
    report_.left_out.push_back({folder, *reason});
  return DirectoryState::Excluded;
}

DirectoryState FolderWalk::root_state(const Path& root) {
  const std::optional<DirectoryState> stored = states_.stored(root);
  const DirectoryState state = stored ? *stored : states_.inherited(root);
  if (state == DirectoryState::Excluded)
    report_.left_out.push_back({root, WalkReport::Reason::excluded});
  return state;
}

bool FolderWalk::prune(const Path& folder, DirectoryState state) const {
  // Below an Excluded folder only folders with states of their own can give anything.
  return state == DirectoryState::Excluded && !states_.has_below(folder);
}

bool FolderWalk::first_visit(const EntryStat& folder) {
  return visited_.insert({folder.device, folder.inode}).second;
}

// The file walk of one get_files call: what stays the same from folder to folder, and buffers
// reused so that a file costs little more than its own object.
class FolderWalk::Files {
public:
  Files(FolderWalk& walk, const FileVisitor& visit, const std::vector<FileClass>& classes,
        tscommon::Job& j)
      : walk_(walk), visit_(visit), classes_(classes), j_(j) {}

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
                                     ? walk_.state_below(folder.path, *folder.parent_state)
                                     : walk_.root_state(folder.path);
    if (walk_.prune(folder.path, state)) {
      ahead_.discard(folder.path);
      return true;
    }
    const bool take_files = state != DirectoryState::Excluded;
    files_.clear();
    subfolders_.clear();
    if (!list(folder.path, take_files, /*is_root=*/!folder.parent_state))
      return true;
    if (take_files) {
      tscommon::log::debug("Collected %zu files in folder %s", files_.size(), folder_text_.c_str());
      const bool is_ref = state == DirectoryState::Reference;
      for (FilePtr& file : files_) {
        file->is_ref = is_ref;
        if (!visit_(std::move(file)))
          return false;
      }
    }
    ahead_.request(subfolders_);
    for (auto it = subfolders_.rbegin(); it != subfolders_.rend(); ++it)
      pending_.push_back({std::move(*it), state});
    return true;
  }

  // Fills files_ (when `take_files`) and subfolders_; false when the folder cannot be listed or
  // was listed before.
  bool list(const Path& folder, bool take_files, bool is_root) {
    ListedFolder listed =
        is_root ? ListedFolder::read(folder, /*follow=*/true, make_) : ahead_.take(folder);
    if (!listed.listing) {
      walk_.note_unreadable(folder, listed.error);
      return false;
    }
    if (!walk_.first_visit(listed.listing->self()))
      return false;
    folder_text_ = folder.str();
    subfolder_names_.clear();
    for (ListedFolder::Item& entry : listed.items) {
      if (entry.unreadable) {
        walk_.note_unreadable(folder / Path(entry.name), entry.error);
        continue;
      }
      if (entry.is_dir && (!entry.stat || !entry.stat->is_link)) {
        subfolder_names_.push_back(entry.name);
        continue;
      }
      // The listing made the file's object, when a class takes it: whether the walk takes it
      // is told here.
      if (!take_files || !entry.file || is_excluded_file(entry.name))
        continue;
      if (!fits_path_limit(folder_text_, entry.name)) {
        walk_.note_unreadable(entry.file->path(), ENAMETOOLONG);
        continue;
      }
      // When the bits leave it open, asked by name in the open folder: no lookup of the whole
      // path for each file.
      if (entry.stat->is_file && !access_.bits_grant_read(*entry.stat) &&
          ::faccessat(listed.listing->fd(), entry.name.c_str(), R_OK, AT_EACCESS) != 0) {
        walk_.note_unreadable(entry.file->path(), errno);
        continue;
      }
      walk_.note_found(*entry.stat);
      files_.push_back(std::move(entry.file));
    }
    if (!listed.complete)
      walk_.note_unreadable(folder, listed.error != 0 ? listed.error : EIO);
    EntryStat folder_stat;
    folder_stat.is_dir = true;
    for (const std::string& name : subfolder_names_) {
      Path path = folder / Path(name);
      // A class may take a whole folder as one file; it is then not descended into.
      if (take_files) {
        if (FilePtr file = get_file(path, folder_stat, classes_)) {
          files_.push_back(std::move(file));
          continue;
        }
      }
      subfolders_.push_back(std::move(path));
    }
    return true;
  }

  bool is_excluded_file(std::string_view name) {
    const ExcludePatterns* patterns = walk_.patterns_.get();
    if (!patterns)
      return false;
    if (walk_.any_matches(patterns->files, patterns->files_each, name))
      return true;
    if (patterns->paths.empty())
      return false;
    path_text_ = folder_text_;
    if (!path_text_.ends_with(tscommon::PATH_SEPARATOR))
      path_text_ += tscommon::PATH_SEPARATOR;
    path_text_ += name;
    return walk_.any_matches(patterns->paths, patterns->paths_each, path_text_);
  }

  FolderWalk& walk_;
  const FileVisitor& visit_;
  const std::vector<FileClass>& classes_;
  tscommon::Job& j_;

  const ReadAccess access_;
  // Applied on the threads that read the folders; the classes are only read.
  const MakeFile make_ = [this](const Path& path, const EntryStat& stat) {
    return get_file(path, stat, classes_);
  };
  ListingsAhead ahead_{first_listing_threads(), MOST_LISTING_THREADS, make_};
  std::vector<Pending> pending_;
  std::vector<FilePtr> files_;
  std::vector<std::string> subfolder_names_;
  std::vector<Path> subfolders_;
  std::string folder_text_;
  std::string path_text_;
};

// The folder walk of one get_folders call: depth first, each folder handed out after its
// sub-folders, with the items it listed attached so that no folder is listed twice.
class FolderWalk::Folders {
public:
  Folders(FolderWalk& walk, const FileVisitor& visit, const FileClass& folderclass,
          tscommon::Job& j)
      : walk_(walk), visit_(visit), folderclass_(folderclass), j_(j) {}

  // False when the visitor stopped the walk.
  bool walk_root(const Path& root) {
    std::shared_ptr<Folder> folder = make(root);
    return visit(folder, std::nullopt, /*follow=*/true) != Visit::Stopped;
  }

private:
  enum class Visit { Done, Stopped, NotListed };

  std::shared_ptr<Folder> make(Path path) const {
    auto folder = std::dynamic_pointer_cast<Folder>(folderclass_.make(std::move(path)));
    if (!folder)
      throw std::logic_error("a folder class must make Folder objects");
    return folder;
  }

  Visit visit(const std::shared_ptr<Folder>& folder, std::optional<DirectoryState> parent_state,
              bool follow) {
    j_.check_if_cancelled();
    // The state is taken before the sub-folders are visited, so that a default state (.git)
    // reaches them.
    const DirectoryState state = parent_state ? walk_.state_below(folder->path(), *parent_state)
                                              : walk_.root_state(folder->path());
    if (walk_.prune(folder->path(), state))
      return Visit::Done;
    std::optional<FolderListing> listing = FolderListing::open(folder->path(), follow);
    if (!listing) {
      walk_.note_unreadable(folder->path(), errno);
      return Visit::NotListed;
    }
    if (!walk_.first_visit(listing->self()))
      return Visit::NotListed;
    std::vector<std::shared_ptr<Folder>> subfolders;
    std::vector<FilePtr> files;
    bool incomplete = false;
    const bool read_whole = listing->read([&](const FolderListing::Entry& entry) {
      Path path = folder->path() / Path(entry.name);
      if (entry.unreadable) {
        walk_.note_unreadable(path, errno);
        incomplete = true;
      } else if (entry.is_dir && (!entry.stat || !entry.stat->is_link)) {
        subfolders.push_back(make(std::move(path)));
      } else if (entry.stat && entry.stat->is_file) {
        walk_.note_found(*entry.stat);
        files.push_back(get_file(path, *entry.stat, {file_class()}));
      }
    });
    if (!read_whole) {
      walk_.note_unreadable(folder->path(), errno != 0 ? errno : EIO);
      incomplete = true;
    }
    for (const std::shared_ptr<Folder>& subfolder : subfolders) {
      const Visit visited = visit(subfolder, state, /*follow=*/false);
      if (visited == Visit::Stopped)
        return Visit::Stopped;
      // A sub-folder met before (a bind mount) is not listed here: without its items this
      // folder's digests would leave it out.
      incomplete = incomplete || visited == Visit::NotListed;
    }
    folder->set_items(std::move(subfolders), std::move(files), incomplete);
    if (state == DirectoryState::Excluded)
      return Visit::Done;
    folder->is_ref = state == DirectoryState::Reference;
    if (tscommon::log::enabled(tscommon::log::Level::debug))
      tscommon::log::debug("Yielding Folder %s state: %d", folder->repr().c_str(),
                           static_cast<int>(state));
    return visit_(folder) ? Visit::Done : Visit::Stopped;
  }

  FolderWalk& walk_;
  const FileVisitor& visit_;
  const FileClass& folderclass_;
  tscommon::Job& j_;
};

void FolderWalk::get_files(const FileVisitor& visit, const std::vector<FileClass>& fileclasses,
                           tscommon::Job& j) {
  job_ = &j;
  Files files(*this, visit, fileclasses, j);
  for (const Path& root : roots_) {
    if (!files.walk_root(root))
      return;
  }
}

void FolderWalk::get_folders(const FileVisitor& visit, const FileClass& folderclass,
                             tscommon::Job& j) {
  job_ = &j;
  Folders folders(*this, visit, folderclass, j);
  for (const Path& root : roots_) {
    if (!folders.walk_root(root))
      return;
  }
}

} // namespace core
