#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/pe/blocks.h"

namespace core::pe {

// A path or entry id without an entry, asked of get() or remove().
class CacheKeyError : public std::runtime_error {
public:
  explicit CacheKeyError(const std::string& key)
      : std::runtime_error("no picture cache entry for " + key) {}
};

// get_id() of a path without an entry; the message carries the path.
class CacheValueError : public std::runtime_error {
public:
  explicit CacheValueError(const std::string& path) : std::runtime_error(path) {}
};

// The picture cache: the blocks of every analysed picture between scans, keyed by the picture's
// path and stamped with its file's modification time in whole seconds, each entry with an id that
// is unique in the store (worker threads receive ids, not paths). A store is opened for one task
// and closed right after it. Writers open it alone; several read-only opens may read at once.
class Cache {
public:
  virtual ~Cache() = default;

  virtual bool contains(const std::string& path) = 0;
  // Stores the blocks with the file's current modification time (0 when it does not exist). An
  // existing entry keeps its id. A write that fails is logged and lost, never raised.
  virtual void set(const std::string& path, std::span<const Color> blocks) = 0;
  // Throws CacheValueError.
  virtual std::int64_t get_id(const std::string& path) = 0;
  // The entry ids of `paths`, in their order; absent for a path without an entry. The base asks
  // get_id for each; a store that reads them all faster at once does so.
  virtual std::vector<std::optional<std::int64_t>> get_ids(std::span<const std::string> paths);
  // Calls visit(id, blocks) for each of `ids` that has an entry, one at a time.
  virtual void get_multiple(std::span<const std::int64_t> ids,
                            const std::function<void(std::int64_t, Blocks)>& visit) = 0;
  // Deletes every entry whose stored mtime is 0, whose file is gone, or whose file was modified
  // after it was stored (in whole seconds).
  virtual void purge_outdated() = 0;
  // Closing twice is harmless; nothing else may be asked afterwards.
  virtual void close() = 0;

  // The blocks of a path, or of an entry id; CacheKeyError when there is no entry.
  virtual Blocks get(const std::string& path) = 0;
  virtual Blocks get(std::int64_t id) = 0;
  // CacheKeyError when there is no entry.
  virtual void remove(const std::string& path) = 0;
  virtual void for_each_path(const std::function<void(const std::string&)>& visit) = 0;
  virtual std::int64_t count() = 0;
  // Deletes the entries whose path `keep` rejects.
  virtual void filter(const std::function<bool(const std::string&)>& keep) = 0;
  // Deletes every entry.
  virtual void clear() = 0;
};

// The store for `cache_path`: the key-value store when the path ends in "shelve", SQLite
// otherwise. A read-only key-value store never creates or changes the file; SQLite stores always
// open their file for writing.
std::unique_ptr<Cache> get_cache(const std::string& cache_path, bool readonly = false);

namespace detail {

// The file's modification time in whole seconds, truncated towards zero; absent when the status
// cannot be read.
std::optional<std::int64_t> file_mtime(const std::string& path);
// Whether an entry stored with `stored_mtime` for `path` must go.
bool is_outdated(const std::string& path, std::int64_t stored_mtime);

} // namespace detail
} // namespace core::pe
