#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include <sys/types.h>

#include "tscommon/fd.h"
#include "tscommon/path.h"

namespace core {

class File;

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
  bool read_before_ = false;
};

// What a walk makes of an entry that is no folder: its path and the entry's status in, the object
// of its file class out (null when no class takes it). Called on the thread that read the folder.
using MakeFile = std::function<std::shared_ptr<File>(const tscommon::Path&, const EntryStat&)>;

// A folder read to its end at once: what FolderListing::read hands out, kept, so that the reading
// can be done ahead of its use, on another thread.
struct ListedFolder {
  struct Item {
    std::string name;
    bool is_dir = false;
    bool unreadable = false;
    // Why the entry is unreadable.
    int error = 0;
    std::optional<EntryStat> stat;
    // What `make` made of an entry with a status that is no folder.
    std::shared_ptr<File> file;
  };

  // Opens and reads `path` as FolderListing::open and read do, with `make` (when given) applied to
  // each entry that has a status and is no folder.
  static ListedFolder read(const tscommon::Path& path, bool follow, const MakeFile& make = {});

  // Absent when the folder could not be opened.
  std::optional<FolderListing> listing;
  std::vector<Item> items;
  // False when the folder could not be opened or read to its end; `error` tells why.
  bool complete = false;
  int error = 0;
};

// Reads the folders a walk will enter next on a few threads of its own, so that a walk over a cold
// cache waits for several folders at once rather than one after another, and makes the objects of
// their files there too, while the walk waits or goes on. What the walk gets is what
// ListedFolder::read would give in its place; only the time of the reading changes.
class ListingsAhead {
public:
  // Starts `threads` threads, and `most_threads` in all once the walk waits on the disk: a cold
  // disk answers many requests at once, while with a warm cache more threads only contend for
  // the cores. With no threads every folder is read when taken. `make` is applied to every
  // listing, as ListedFolder::read does.
  ListingsAhead(unsigned threads, unsigned most_threads, MakeFile make = {});
  ~ListingsAhead();
  ListingsAhead(const ListingsAhead&) = delete;
  ListingsAhead& operator=(const ListingsAhead&) = delete;

  // Folders met below a walk's root (never followed if links), in the order the walk will take
  // them. A depth-first walk takes the folders it met last first, and so are they read.
  void request(const std::vector<tscommon::Path>& folders);
  // The listing of a requested folder (waiting while a thread reads it), or of any other folder
  // read here and now.
  ListedFolder take(const tscommon::Path& folder);
  // A requested folder the walk will not enter: its listing, read or not, is let go.
  void discard(const tscommon::Path& folder);

private:
  enum class State { queued, reading, read, dropped };
  struct Slot {
    tscommon::Path path;
    State state = State::queued;
    ListedFolder listed;
  };

  void work();
  // Threads up to `most_threads_`, as far as the system has threads to give.
  void add_threads();
  // The queued slot to read next, or null; drops the slots taken from the queue meanwhile.
  std::shared_ptr<Slot> next_queued();

  // Listings read and not yet taken, each with an open folder: the bound keeps the descriptors and
  // the memory in check however far ahead the threads get.
  static constexpr std::size_t MAX_AHEAD = 64;
  // Waiting this long for a folder that a thread is reading is waiting for the disk: a warm
  // listing takes a small fraction of it.
  static constexpr std::chrono::milliseconds SLOW_READ{1};

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable slot_read_;
  // Last to be read first.
  std::vector<std::shared_ptr<Slot>> queue_;
  std::unordered_map<std::string, std::shared_ptr<Slot>> slots_;
  std::size_t ahead_ = 0;
  bool stopping_ = false;
  // Changed only by the walk's own thread, in take().
  std::vector<std::thread> threads_;
  unsigned most_threads_;
  const MakeFile make_;
};

} // namespace core
