#include "core/files/folder_listing.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace core {
namespace {

EntryStat entry_stat_of(const struct stat& st) {
  EntryStat entry;
  entry.is_link = S_ISLNK(st.st_mode);
  entry.is_file = S_ISREG(st.st_mode);
  entry.is_dir = S_ISDIR(st.st_mode);
  entry.size = static_cast<std::int64_t>(st.st_size);
  entry.mtime =
      static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
  entry.device = st.st_dev;
  entry.inode = st.st_ino;
  entry.mtime_ns = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  entry.ctime_ns = std::int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  entry.mode = st.st_mode;
  entry.owner = st.st_uid;
  entry.group = st.st_gid;
  return entry;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

} // namespace

std::optional<EntryStat> entry_stat(const tscommon::Path& path) {
  struct stat st;
  if (::lstat(path.str().c_str(), &st) != 0)
    return std::nullopt;
  return entry_stat_of(st);
}

FolderListing::FolderListing(tscommon::Fd fd, const EntryStat& self)
    : fd_(std::move(fd)), self_(self) {}

std::optional<FolderListing> FolderListing::open(const tscommon::Path& path, bool follow) {
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  if (!follow)
    flags |= O_NOFOLLOW;
  tscommon::Fd fd(::open(path.str().c_str(), flags));
  struct stat st;
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
    return std::nullopt;
  return FolderListing(std::move(fd), entry_stat_of(st));
}

bool FolderListing::read(const std::function<void(const Entry&)>& visit) {
  // The stream gets a descriptor of its own, so that this listing can be read again.
  tscommon::Fd stream_fd(::dup(fd_.get()));
  if (stream_fd.get() < 0)
    return false;
  ::lseek(stream_fd.get(), 0, SEEK_SET);
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(stream_fd.get()));
  if (!dir)
    return false;
  stream_fd.release();
  ::rewinddir(dir.get());
  for (;;) {
    errno = 0;
    const dirent* found = ::readdir(dir.get());
    if (!found)
      return errno == 0;
    Entry entry;
    entry.name = found->d_name;
    if (entry.name == "." || entry.name == "..")
      continue;
    unsigned char type = found->d_type;
    if (type == DT_DIR) {
      entry.is_dir = true;
      visit(entry);
      continue;
    }
    if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN) {
      visit(entry);
      continue;
    }
    struct stat st;
    if (::fstatat(fd_.get(), found->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT)
        continue; // vanished since the listing: it is not there any more
      entry.unreadable = true;
      visit(entry);
      continue;
    }
    const EntryStat stat = entry_stat_of(st);
    entry.is_dir = stat.is_dir;
    entry.stat = &stat;
    visit(entry);
  }
}

} // namespace core
