#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "tscommon/fd.h"
#include "tscommon/path.h"

namespace core {

// What tells whether a file is still the one that was seen: its identity, size and times in
// nanoseconds. A rewrite within one second changes the nanoseconds, and a rewrite that keeps the
// modification time (touch -r, a copy that preserves it) still changes the change time.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0;
  std::int64_t ctime_ns = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// What one status query without following links tells of a folder entry, so that nobody asks
// again: its kind, size, time, and the identity (device, inode) of what it names.
struct EntryStat {
  bool is_link = false;
  bool is_file = false;
  bool is_dir = false;
  std::int64_t size = 0;
  double mtime = 0;
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t mtime_ns = 0;
  std::int64_t ctime_ns = 0;
  // Permission bits and owner, so that whether the file may be read is mostly known without
  // asking the system again.
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;

  FileStamp stamp() const { return {device, inode, size, mtime_ns, ctime_ns}; }
};

// Status of a path without following a final symbolic link; absent when it cannot be queried.
std::optional<EntryStat> entry_stat(const tscommon::Path& path);

// One open folder, read entry by entry: the only place that lists folders for the engine.
class FolderListing {
public:
  // Absent when the path cannot be opened as a folder. A symbolic link is followed only when
  // `follow`: folders named by the user may be links, folders met in a walk never are, even when
  // one was swapped for a link after its parent was listed.
  static std::optional<FolderListing> open(const tscommon::Path& path, bool follow);

  // The folder itself, as opened: its identity tells whether a walk has been here before.
  const EntryStat& self() const { return self_; }
  // The open folder, for queries of its entries by name that need no path lookup.
  int fd() const { return fd_.get(); }

  // One entry. `stat` is present for regular files and links (one status query each) and for
  // entries whose kind the folder did not say; folders are told by `is_dir` alone, without a
  // query, since a walk opens them anyway. Absent `stat` with `is_dir` false: a device, a pipe or
  // a socket, or an entry that vanished or could not be queried (`unreadable`).
  struct Entry {
    std::string_view name;
    bool is_dir = false;
    bool unreadable = false;
    const EntryStat* stat = nullptr;
  };
  // Calls `visit` for each entry but "." and ".."; false when reading the folder failed midway
  // (what was seen so far was handed out).
  bool read(const std::function<void(const Entry&)>& visit);

private:
  FolderListing(tscommon::Fd fd, const EntryStat& self);

  tscommon::Fd fd_;
  EntryStat self_;
};

} // namespace core
