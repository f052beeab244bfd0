/*
 * Picks the store from the suffix of its path and holds what does not depend on the store: an id
 * lookup path by path, and the test of an entry's stored time against its file.
 */
#include "core/pe/cache.h"

#include <sys/stat.h>

#include "core/pe/shelve_cache.h"
#include "core/pe/sqlite_cache.h"

namespace core::pe {

std::unique_ptr<Cache> get_cache(const std::string& cache_path, bool readonly) {
  if (cache_path.ends_with("shelve"))
    return std::make_unique<ShelveCache>(cache_path, readonly);
  return std::make_unique<SqliteCache>(cache_path, readonly);
}

std::vector<std::optional<std::int64_t>> Cache::get_ids(std::span<const std::string> paths) {
  std::vector<std::optional<std::int64_t>> ids;
  ids.reserve(paths.size());
  for (const std::string& path : paths) {
    // The try sits inside the loop so that a path without an entry costs only its own slot; any
    // other exception ends the whole lookup.
    try {
      ids.emplace_back(get_id(path));
    } catch (const CacheValueError&) {
      ids.emplace_back();
    }
  }
  return ids;
}

namespace detail {

std::optional<std::int64_t> file_mtime(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return std::nullopt;
  // With tv_nsec counting upwards from tv_sec, 1.5 seconds before 1970 arrives as -2 and
  // 500000000, and leaves here as -1.
  std::int64_t seconds = st.st_mtim.tv_sec;
  // Truncation towards zero: a time before 1970 with a fraction counts the second nearer 1970.
  if (seconds < 0 && st.st_mtim.tv_nsec > 0)
    ++seconds;
  return seconds;
}

bool is_outdated(const std::string& path, std::int64_t stored_mtime) {
  if (stored_mtime == 0)
    return true;
  const auto mtime = file_mtime(path);
  // Equal seconds keep the entry: stored 1000 survives a file time of 1000.9, which truncates to
  // 1000, but not 1001.
  return !mtime || *mtime > stored_mtime;
}

} // namespace detail
} // namespace core::pe
