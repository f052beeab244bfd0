#include "tscommon/trash.h"

#include "tscommon/fd.h"
#include "tscommon/file_url.h"
#include "tscommon/translation.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <unistd.h>

#include "tscommon/xdg_base_dirs.h"

namespace tscommon {

namespace {

constexpr std::string_view INFO_SUFFIX = ".trashinfo";
// Names already taken by other trashed items are skipped; past this many the trash is unusable.
constexpr int NAME_ATTEMPTS = 10000;

std::string fill(std::string text, const Path& first, const Path* second = nullptr) {
  for (const Path* value : {&first, second}) {
    size_t at = text.find("{}");
    if (!value || at == std::string::npos)
      break;
    std::string replacement = value->str();
    text.replace(at, 2, replacement);
  }
  return text;
}

[[noreturn]] void fail(int error, const Path& item) {
  throw std::system_error(error, std::generic_category(),
                          fill(tr("Couldn't move {} to the trash"), item));
}

[[noreturn]] void fail(int error, const Path& item, const Path& trash) {
  throw std::system_error(error, std::generic_category(),
                          fill(tr("Couldn't move {} to the trash in {}"), item, &trash));
}

// Which mounted file system a path is on. Two mounts of one device (bind mounts) are different
// places for a rename, so the mount is compared where the system tells it.
struct Mount {
  dev_t device;
  std::optional<std::uint64_t> id;
  bool operator==(const Mount& other) const {
    if (id && other.id)
      return *id == *other.id;
    return device == other.device;
  }
};

std::optional<Mount> mount_of(const Path& path, bool follow_links) {
  struct statx stx;
  int flags = follow_links ? 0 : AT_SYMLINK_NOFOLLOW;
  if (::statx(AT_FDCWD, path.str().c_str(), flags, STATX_BASIC_STATS | STATX_MNT_ID, &stx) != 0)
    return std::nullopt;
  Mount mount{makedev(stx.stx_dev_major, stx.stx_dev_minor), std::nullopt};
  if (stx.stx_mask & STATX_MNT_ID)
    mount.id = stx.stx_mnt_id;
  return mount;
}

// The top folder of the mount that holds `folder`.
Path top_folder(const Path& folder, const Mount& mount) {
  Path top = folder;
  while (top.size() > 1) {
    Path up = top.parent();
    std::optional<Mount> above = mount_of(up, /*follow_links=*/true);
    if (!above || !(*above == mount))
      break;
    top = up;
  }
  return top;
}

// Creates the missing folders of `folder` with mode 0700, as the base directory rules ask.
int make_folders(const Path& folder) {
  for (size_t count = 1; count <= folder.size(); ++count) {
    std::string text = folder.slice(0, static_cast<int>(count)).str();
    if (text.empty() || ::mkdir(text.c_str(), 0700) == 0 || errno == EEXIST)
      continue;
    return errno;
  }
  struct stat st;
  if (::stat(folder.str().c_str(), &st) != 0)
    return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Makes sure `folder` is a real folder (no symbolic link) that only this user can change,
// creating it with mode 0700 when missing. Another user may have made it first in a folder that
// everyone can write to, to catch what we trash; such a folder is refused. Answers 0 or an errno.
int private_folder(const Path& folder) {
  std::string text = folder.str();
  if (::mkdir(text.c_str(), 0700) != 0 && errno != EEXIST)
    return errno;
  struct stat st;
  if (::lstat(text.c_str(), &st) != 0)
    return errno;
  if (S_ISLNK(st.st_mode))
    return ELOOP;
  if (!S_ISDIR(st.st_mode))
    return ENOTDIR;
  if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return EPERM;
  return 0;
}

// A real folder inside a trash, created when missing.
int trash_subfolder(const Path& folder) {
  std::string text = folder.str();
  if (::mkdir(text.c_str(), 0700) != 0 && errno != EEXIST)
    return errno;
  struct stat st;
  if (::lstat(text.c_str(), &st) != 0)
    return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Where an item goes and how its record names it.
struct Destination {
  Path trash;
  // Absolute in the home trash; relative to the top folder in a file system's own trash.
  std::string recorded_path;
};

// The nearest part of `path` that exists.
Path existing_part(Path path) {
  while (path.size() > 1 && !path.exists())
    path = path.parent();
  return path;
}

Destination choose_trash(const Path& item, const Path& folder) {
  std::optional<Mount> folder_mount = mount_of(folder, /*follow_links=*/true);
  std::optional<Mount> item_mount = mount_of(item, /*follow_links=*/false);
  if (!folder_mount || !item_mount)
    fail(errno, item);
  // A mount point cannot be renamed away from its mount.
  if (!(*item_mount == *folder_mount))
    fail(EBUSY, item);

  Path home_trash = xdg_data_home() / Path("Trash");
  std::optional<Mount> home_mount = mount_of(existing_part(home_trash), /*follow_links=*/true);
  if (home_mount && *home_mount == *folder_mount) {
    if (int error = make_folders(home_trash))
      fail(error, item, home_trash);
    return {home_trash, item.str()};
  }

  Path top = top_folder(folder, *folder_mount);
  std::string relative = item.slice_from(top).str();
  std::string uid = std::to_string(::geteuid());
  Path shared = top / Path(".Trash");
  struct stat st;
  bool shared_usable =
      ::lstat(shared.str().c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0;
  if (shared_usable) {
    Path own = shared / Path(uid);
    if (private_folder(own) == 0)
      return {own, relative};
  }
  Path own = top / Path(".Trash-" + uid);
  if (int error = private_folder(own))
    fail(error, item, own);
  return {own, relative};
}

// The name of the item in the trash: its own, then with a counter before its extension. Long
// names are shortened (at a character boundary) so that the record's name fits too.
std::string entry_name(std::string_view name, int counter) {
  constexpr size_t MAX_NAME = NAME_MAX - INFO_SUFFIX.size();
  std::string suffix = counter == 1 ? std::string() : "." + std::to_string(counter);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot > MAX_NAME / 2)
    dot = name.size();
  std::string_view stem = name.substr(0, dot);
  std::string_view extension = name.substr(dot);
  size_t room = MAX_NAME - suffix.size() - extension.size();
  if (stem.size() > room) {
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xc0) == 0x80)
      --cut;
    stem = stem.substr(0, cut);
  }
  return std::string(stem) + suffix + std::string(extension);
}

std::string deletion_date() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// Creates the record; false when its name is taken.
bool write_record(const Path& record, const std::string& contents, const Path& item,
                  const Path& trash) {
  std::string text = record.str();
  Fd fd(::open(text.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) {
    if (errno == EEXIST)
      return false;
    fail(errno, item, trash);
  }
  int error = write_all(fd.get(), contents);
  if (error == 0 && ::close(fd.release()) != 0)
    error = errno;
  if (error != 0) {
    ::unlink(text.c_str());
    fail(error, item, trash);
  }
  return true;
}

} // namespace

void send_to_trash(const Path& path) {
  // An empty path would stand for the current folder, which nobody asked to trash.
  if (path.empty())
    fail(EINVAL, path);
  Path given = absolute_path(path);
  std::string name(given.name());
  if (given.size() < 2 || name.empty() || name == "." || name == "..")
    fail(EINVAL, path);
  struct stat st;
  if (::lstat(given.str().c_str(), &st) != 0)
    fail(errno, path);
  // The record must name where the item really is, whatever links led to its folder.
  std::unique_ptr<char, decltype(&std::free)> real(
      ::realpath(given.parent().str().c_str(), nullptr), &std::free);
  if (!real)
    fail(errno, path);
  Path folder(real.get());
  Path item = folder / Path(std::vector<std::string>{name});

  Destination destination = choose_trash(item, folder);
  Path files = destination.trash / Path("files");
  Path info = destination.trash / Path("info");
  for (const Path& sub : {files, info}) {
    if (int error = trash_subfolder(sub))
      fail(error, path, sub);
  }

  std::string contents = "[Trash Info]\nPath=" + percent_encode_path(destination.recorded_path) +
                         "\nDeletionDate=" + deletion_date() + "\n";
  for (int counter = 1; counter <= NAME_ATTEMPTS; ++counter) {
    std::string entry = entry_name(name, counter);
    Path record = info / Path(std::vector<std::string>{entry + std::string(INFO_SUFFIX)});
    if (!write_record(record, contents, path, destination.trash))
      continue;
    try {
      item.rename(files / Path(std::vector<std::string>{entry}));
      return;
    } catch (const std::system_error& error) {
      ::unlink(record.str().c_str());
      // A file left in "files" without its record still holds the name.
      if (error.code() != std::errc::file_exists)
        fail(error.code().value(), path, destination.trash);
    }
  }
  fail(EEXIST, path, destination.trash);
}

} // namespace tscommon
