/*
 * Lists folders through raw directory reads and lets worker threads do so ahead of a walk.
 * FolderListing hands entries to a visitor, ListedFolder::read keeps them as owned items, and
 * ListingsAhead runs that reading on its threads. A requested folder becomes a slot held in both
 * slots_, where take and discard find it by path, and queue_, where the workers find it. Its state
 * goes from queued to reading to read, or to dropped when the walk gets there first. mutex_ guards
 * the slots, the queue, ahead_ and stopping_, and is released while a folder is read.
 */
#include "core/files/folder_listing.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <ranges>
#include <sys/stat.h>
#include <system_error>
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
  // Widened to 64 bits before multiplying: 5 s and 7 ns give 5000000007, and the range reaches
  // about 292 years either side of 1970.
  entry.mtime_ns = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  entry.ctime_ns = std::int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  entry.mode = st.st_mode;
  entry.owner = st.st_uid;
  entry.group = st.st_gid;
  return entry;
}

} // namespace

std::optional<EntryStat> entry_stat(const tscommon::Path& path) {
  struct stat st;
  if (::lstat(path.str().c_str(), &st) != 0)
    return std::nullopt;
  return entry_stat_of(st);
}

FolderListing::FolderListing(tscommon::Fd fd, const EntryStat& self)
    : fd_(std::move(fd)), self_(self) {}

// O_DIRECTORY makes the open fail on anything but a folder, and O_NOFOLLOW makes it fail when the
// last part of the path is a link. Links earlier in the path are still followed.
std::optional<FolderListing> FolderListing::open(const tscommon::Path& path, bool follow) {
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  if (!follow)
    flags |= O_NOFOLLOW;
  tscommon::Fd fd(::open(path.str().c_str(), flags));
  struct stat st;
  // Queried through the descriptor, so the status belongs to the folder that was opened even if
  // the path now names another.
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
    return std::nullopt;
  return FolderListing(std::move(fd), entry_stat_of(st));
}

bool FolderListing::read(const std::function<void(const Entry&)>& visit) {
  // From the start, so that this listing can be read again.
  if (read_before_ && ::lseek(fd_.get(), 0, SEEK_SET) != 0)
    return false;
  read_before_ = true;
  // Straight from the system rather than through a stream: no descriptor of its own to make and
  // close for each folder.
  alignas(dirent64) char buffer[32 * 1024];
  for (;;) {
    // Each call fills the buffer with as many whole records as fit; 0 means the end of the folder
    // and a negative result an error.
    const ssize_t got = ::getdents64(fd_.get(), buffer, sizeof buffer);
    if (got <= 0)
      return got == 0;
    for (ssize_t at = 0; at < got;) {
      const auto* found = reinterpret_cast<const dirent64*>(buffer + at);
      // Records vary in length. Stepping on before the tests below means that every "continue"
      // already points at the next one.
      at += found->d_reclen;
      Entry entry;
      // A view into the buffer, which the next read overwrites: a visitor that keeps the name must
      // copy it.
      entry.name = found->d_name;
      if (entry.name == "." || entry.name == "..")
        continue;
      const unsigned char type = found->d_type;
      if (type == DT_DIR) {
        entry.is_dir = true;
        visit(entry);
        continue;
      }
      // DT_UNKNOWN goes on to the query below, as some file systems do not report the kind.
      if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN) {
        visit(entry);
        continue;
      }
      struct stat st;
      // Looked up relative to the open folder, so renaming the folder meanwhile does no harm. A
      // link is described itself, not its target.
      if (::fstatat(fd_.get(), found->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
          continue; // vanished since the listing: it is not there any more
        entry.unreadable = true;
        visit(entry);
        continue;
      }
      const EntryStat stat = entry_stat_of(st);
      entry.is_dir = stat.is_dir;
      // Points at a local of this loop pass, so it is valid only during the visit.
      entry.stat = &stat;
      visit(entry);
    }
  }
}

ListedFolder ListedFolder::read(const tscommon::Path& path, bool follow, const MakeFile& make) {
  ListedFolder listed;
  listed.listing = FolderListing::open(path, follow);
  if (!listed.listing) {
    listed.error = errno;
    return listed;
  }
  listed.complete = listed.listing->read([&](const FolderListing::Entry& entry) {
    // Name and status are copied into the item, because the entry's own are gone once the visitor
    // returns.
    Item& item = listed.items.emplace_back();
    item.name = entry.name;
    item.is_dir = entry.is_dir;
    item.unreadable = entry.unreadable;
    if (entry.unreadable)
      item.error = errno;
    if (entry.stat)
      item.stat = *entry.stat;
    if (make && entry.stat && !entry.is_dir)
      item.file = make(path / tscommon::Path(item.name), *entry.stat);
  });
  if (!listed.complete)
    listed.error = errno;
  return listed;
}

// A ceiling below the starting number is raised to it. The threads start in the body, when the
// members they use have all been built.
ListingsAhead::ListingsAhead(unsigned threads, unsigned most_threads, MakeFile make)
    : most_threads_(std::max(threads, most_threads)), make_(std::move(make)) {
  threads_.reserve(most_threads_);
  for (unsigned i = 0; i < threads; ++i)
    threads_.emplace_back([this] { work(); });
}

void ListingsAhead::add_threads() {
  try {
    // Does nothing once the ceiling is reached, so take() may call it after every slow wait.
    while (threads_.size() < most_threads_)
      threads_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // The threads there are go on reading.
  }
}

ListingsAhead::~ListingsAhead() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so a worker that has just tested the flag cannot go to sleep and miss
    // the wake-up. A worker in the middle of a folder finishes it before its join returns.
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& thread : threads_)
    thread.join();
}

void ListingsAhead::request(const std::vector<tscommon::Path>& folders) {
  if (threads_.empty() || folders.empty())
    return;
  {
    std::lock_guard lock(mutex_);
    // Workers take from the back: for a, b, c the queue ends in c, b, a, so a is read first, and a
    // later request goes before all three.
    for (const tscommon::Path& folder : std::views::reverse(folders)) {
      auto slot = std::make_shared<Slot>();
      slot->path = folder;
      // A path that already has a slot is not queued a second time.
      if (slots_.emplace(folder.str(), slot).second)
        queue_.push_back(std::move(slot));
    }
  }
  // As many threads as there are folders to read: waking the others would only cost them time.
  for (std::size_t i = 0; i < std::min(folders.size(), threads_.size()); ++i)
    work_ready_.notify_one();
}

ListedFolder ListingsAhead::take(const tscommon::Path& folder) {
  if (!threads_.empty()) {
    std::unique_lock lock(mutex_);
    if (auto found = slots_.find(folder.str()); found != slots_.end()) {
      std::shared_ptr<Slot> slot = std::move(found->second);
      slots_.erase(found);
      // Not begun: read here rather than wait for a thread to come to it.
      if (slot->state == State::queued) {
        // The slot stays in queue_, where next_queued throws it away when it reaches the end.
        slot->state = State::dropped;
      } else {
        const auto waiting_since = std::chrono::steady_clock::now();
        slot_read_.wait(lock, [&] { return slot->state == State::read; });
        const bool slow = std::chrono::steady_clock::now() - waiting_since >= SLOW_READ;
        // Frees one of the MAX_AHEAD places; the notification below lets a worker held back by
        // that bound go on.
        --ahead_;
        lock.unlock();
        work_ready_.notify_one();
        if (slow)
          add_threads();
        // Needs no lock: the slot has left the map, and a worker does not touch it again after
        // marking it read.
        return std::move(slot->listed);
      }
    }
  }
  return ListedFolder::read(folder, /*follow=*/false, make_);
}

void ListingsAhead::discard(const tscommon::Path& folder) {
  if (threads_.empty())
    return;
  // Declared outside the locked block, so that letting go of the listing here happens after the
  // mutex is released.
  std::shared_ptr<Slot> slot;
  {
    std::unique_lock lock(mutex_);
    auto found = slots_.find(folder.str());
    if (found == slots_.end())
      return;
    slot = std::move(found->second);
    slots_.erase(found);
    if (slot->state == State::queued) {
      slot->state = State::dropped;
      return;
    }
    // A read that has begun cannot be stopped, so it is waited for; otherwise its place in ahead_
    // would be given back too early.
    slot_read_.wait(lock, [&] { return slot->state == State::read; });
    --ahead_;
  }
  work_ready_.notify_one();
}

// The caller must hold mutex_. Dropped slots are removed only from the end; those deeper down wait
// their turn.
std::shared_ptr<ListingsAhead::Slot> ListingsAhead::next_queued() {
  while (!queue_.empty() && queue_.back()->state == State::dropped)
    queue_.pop_back();
  if (queue_.empty())
    return nullptr;
  std::shared_ptr<Slot> slot = std::move(queue_.back());
  queue_.pop_back();
  return slot;
}

void ListingsAhead::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    std::shared_ptr<Slot> slot;
    // The test itself takes the slot from the queue, under the lock, so no two workers get the
    // same one.
    work_ready_.wait(lock, [&] {
      if (stopping_)
        return true;
      if (ahead_ >= MAX_AHEAD)
        return false;
      slot = next_queued();
      return slot != nullptr;
    });
    if (stopping_)
      return;
    // Marked before the lock is released: take() must not find a slot that has left the queue
    // still marked as queued. Counting it in ahead_ now makes the bound cover folders being read
    // as well as those waiting to be taken.
    slot->state = State::reading;
    ++ahead_;
    lock.unlock();
    ListedFolder listed = ListedFolder::read(slot->path, /*follow=*/false, make_);
    lock.lock();
    slot->listed = std::move(listed);
    slot->state = State::read;
    // Waiters each look at their own slot, so all are woken and those whose slot is not ready
    // sleep again.
    slot_read_.notify_all();
  }
}

} // namespace core
