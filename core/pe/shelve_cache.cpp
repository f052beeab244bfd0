/*
 * Stores picture blocks in a GDBM file as two linked records per picture: one found by path,
 * holding id, modification time and blocks, and one found by id, leading back to the path record.
 * Lookups by id therefore take two steps, and writing or deleting an entry touches both records.
 * Opening for writing also finds the highest id in use, from which new ids are counted. Failures
 * of the store surface as ShelveError, which set turns into a warning.
 */
#include "core/pe/shelve_cache.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gdbm.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/pe/block_text.h"
#include "tscommon/log.h"

namespace core::pe {
namespace {

namespace log = tscommon::log;

// For a picture with id 7, "path:/a/b.png" holds "7 1000 " followed by the blocks, and "id:7"
// holds "path:/a/b.png".
constexpr std::string_view PATH_PREFIX = "path:";
constexpr std::string_view ID_PREFIX = "id:";
// As long as an SQLite connection waits for a lock.
constexpr auto LOCK_TIMEOUT = std::chrono::seconds(5);
constexpr auto LOCK_RETRY = std::chrono::milliseconds(50);

// Borrows the text without copying, so the text must outlive the GDBM call. The const_cast is
// needed because a datum holds a plain char pointer.
datum as_datum(std::string_view text) {
  return {const_cast<char*>(text.data()), static_cast<int>(text.size())};
}

// Takes over a datum that GDBM allocated.
std::string take(datum d) {
  std::string text(d.dptr, static_cast<std::size_t>(d.dsize));
  std::free(d.dptr);
  return text;
}

std::string path_key(const std::string& path) {
  return std::string(PATH_PREFIX) + path;
}

std::string id_key(std::int64_t id) {
  return std::string(ID_PREFIX) + std::to_string(id);
}

// Reads a number that must be followed by a space and removes both: "7 1000 x" gives 7 and leaves
// "1000 x". On failure the text stays as it was.
bool parse_int(std::string_view& text, std::int64_t& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data() + text.size() || *end != ' ')
    return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
  return true;
}

bool is_lock_error(int error) {
  return error == GDBM_CANT_BE_READER || error == GDBM_CANT_BE_WRITER;
}

} // namespace

ShelveCache::ShelveCache(std::string path, bool readonly)
    : path_(std::move(path)), readonly_(readonly) {
  if (path_.empty()) {
    std::string templ =
        (std::filesystem::temp_directory_path() / "fennikin-shelve-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so the folder is known only
    // after this call.
    if (!::mkdtemp(templ.data()))
      throw ShelveError("cannot create a temporary folder for the picture cache",
                        GDBM_FILE_OPEN_ERROR);
    temp_dir_ = templ;
    path_ = temp_dir_ + "/tmpdb";
  }
  // A reader neither looks for the highest id nor replaces a damaged file.
  if (readonly_) {
    open(GDBM_READER);
    return;
  }
  // At most two rounds: if the first finds damage, the file is removed and the second starts from
  // an empty one.
  for (int attempt = 0;; ++attempt) {
    try {
      open(GDBM_WRCREAT);
      // Also a walk over every key, which finds most damage before a scan relies on the store.
      max_id_ = scan_max_id();
      return;
    } catch (const ShelveError& e) {
      // Set only when the key walk failed after a successful open. The destructor does not run for
      // a constructor that throws, so the handle must be closed here.
      if (db_)
        gdbm_close(std::exchange(db_, nullptr));
      // A locked store is in use elsewhere and must not be deleted, and one that could not be
      // opened as a file is left in place too.
      if (attempt > 0 || e.code() == GDBM_FILE_OPEN_ERROR || is_lock_error(e.code()))
        throw;
      log::warning("Could not create picture cache because of an error: %s", e.what());
      std::remove(path_.c_str());
    }
  }
}

ShelveCache::~ShelveCache() {
  close();
}

// Tries at least once, then every 50 ms while another holder has the lock, for about five seconds.
// Any other error is thrown at once.
void ShelveCache::open(int mode) {
  const auto deadline = std::chrono::steady_clock::now() + LOCK_TIMEOUT;
  for (;;) {
    db_ = gdbm_open(path_.c_str(), 0, mode | GDBM_CLOEXEC, 0644, nullptr);
    if (db_)
      return;
    const int error = gdbm_errno;
    if (!is_lock_error(error) || std::chrono::steady_clock::now() >= deadline)
      throw ShelveError(path_ + ": " + gdbm_strerror(error), error);
    std::this_thread::sleep_for(LOCK_RETRY);
  }
}

// Does nothing the second time, so the destructor may follow an explicit close. Errors while
// removing the temporary folder are dropped because this also runs in the destructor.
void ShelveCache::close() {
  if (db_) {
    gdbm_close(db_);
    db_ = nullptr;
  }
  if (!temp_dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(temp_dir_, ignored);
    temp_dir_.clear();
  }
}

// Reads the error from the open handle, so it must be called before the handle is closed or used
// again.
void ShelveCache::fail() const {
  throw ShelveError(path_ + ": " + gdbm_db_strerror(db_), gdbm_last_errno(db_));
}

gdbm_file_info* ShelveCache::db() const {
  // Not a ShelveError, so set does not swallow this misuse as a failed write.
  if (!db_)
    throw std::logic_error("picture cache used after close");
  return db_;
}

std::optional<std::string> ShelveCache::fetch(const std::string& key) const {
  datum value = gdbm_fetch(db(), as_datum(key));
  if (value.dptr)
    return take(value);
  // A null result means either a missing key or a real failure; only the handle's error code tells
  // them apart.
  const int error = gdbm_last_errno(db_);
  if (error == GDBM_ITEM_NOT_FOUND || error == GDBM_NO_ERROR)
    return std::nullopt;
  fail();
}

void ShelveCache::store(const std::string& key, const std::string& value) {
  if (gdbm_store(db(), as_datum(key), as_datum(value), GDBM_REPLACE) != 0)
    fail();
}

bool ShelveCache::erase(const std::string& key) {
  if (gdbm_delete(db(), as_datum(key)) == 0)
    return true;
  if (gdbm_last_errno(db_) == GDBM_ITEM_NOT_FOUND)
    return false;
  fail();
}

void ShelveCache::for_each_key(const std::function<void(const std::string&)>& visit) const {
  // Keys are gathered first: GDBM's walk must not see the store change under it.
  std::vector<std::string> keys;
  datum key = gdbm_firstkey(db());
  while (key.dptr) {
    keys.push_back(take(key));
    // GDBM finds the next key from the previous one; the saved copy serves for that, since take
    // has already freed the original.
    key = gdbm_nextkey(db_, as_datum(keys.back()));
  }
  const int error = gdbm_last_errno(db_);
  if (error != GDBM_ITEM_NOT_FOUND && error != GDBM_NO_ERROR)
    fail();
  for (const std::string& k : keys)
    visit(k);
}

// Starts at 1, so the first id given out in an empty store is 2. Keys such as "id:12x" are
// ignored.
std::int64_t ShelveCache::scan_max_id() const {
  std::int64_t max_id = 1;
  for_each_key([&](const std::string& key) {
    if (!key.starts_with(ID_PREFIX))
      return;
    std::int64_t id = 0;
    const char* first = key.data() + ID_PREFIX.size();
    const char* last = key.data() + key.size();
    auto [end, ec] = std::from_chars(first, last, id);
    if (ec == std::errc() && end == last)
      max_id = std::max(max_id, id);
  });
  return max_id;
}

std::optional<ShelveCache::Row> ShelveCache::row(const std::string& path) const {
  const auto record = fetch(path_key(path));
  if (!record)
    return std::nullopt;
  std::string_view text = *record;
  Row r;
  // A record that does not read counts as missing: the entry is analysed again.
  if (!parse_int(text, r.id) || !parse_int(text, r.mtime)) {
    log::warning("Picture cache entry of '%s' is damaged", path.c_str());
    return std::nullopt;
  }
  r.blocks = text;
  return r;
}

bool ShelveCache::contains(const std::string& path) {
  return row(path).has_value();
}

// An existing entry keeps its id; a new one gets the highest id plus one. The highest id rises
// only after both records are written. A file whose modification time cannot be read is stored
// with 0.
void ShelveCache::set(const std::string& path, std::span<const Color> blocks) {
  try {
    const auto existing = row(path);
    const std::int64_t id = existing ? existing->id : max_id_ + 1;
    const std::int64_t mtime = detail::file_mtime(path).value_or(0);
    store(path_key(path),
          std::to_string(id) + ' ' + std::to_string(mtime) + ' ' + colors_to_string(blocks));
    store(id_key(id), path_key(path));
    max_id_ = std::max(max_id_, id);
  } catch (const ShelveError&) {
    log::warning("Picture cache could not set value for key '%s'", path.c_str());
  }
}

std::int64_t ShelveCache::get_id(const std::string& path) {
  const auto r = row(path);
  if (!r)
    throw CacheValueError(path);
  return r->id;
}

void ShelveCache::get_multiple(std::span<const std::int64_t> ids,
                               const std::function<void(std::int64_t, Blocks)>& visit) {
  for (std::int64_t id : ids) {
    const auto key = fetch(id_key(id));
    if (!key || !key->starts_with(PATH_PREFIX))
      continue;
    const auto r = row(key->substr(PATH_PREFIX.size()));
    // An id record may lead to a path that has since been stored under another id; such a stale id
    // is skipped. Callers thus cannot expect a visit for every id they pass.
    if (!r || r->id != id)
      continue;
    try {
      visit(id, string_to_colors(r->blocks));
    } catch (const std::invalid_argument&) {
      log::warning("Picture cache entry %lld holds damaged blocks", static_cast<long long>(id));
    }
  }
}

void ShelveCache::delete_entry(const std::string& path, const Row& r) {
  erase(path_key(path));
  erase(id_key(r.id));
}

// Entries whose record cannot be read are dropped along with the outdated ones.
void ShelveCache::purge_outdated() {
  filter([&](const std::string& path) {
    const auto r = row(path);
    return r && !detail::is_outdated(path, r->mtime);
  });
}

Blocks ShelveCache::get(const std::string& path) {
  const auto r = row(path);
  if (!r)
    throw CacheKeyError(path);
  return string_to_colors(r->blocks);
}

Blocks ShelveCache::get(std::int64_t id) {
  const auto key = fetch(id_key(id));
  if (!key || !key->starts_with(PATH_PREFIX))
    throw CacheKeyError(std::to_string(id));
  return get(key->substr(PATH_PREFIX.size()));
}

void ShelveCache::remove(const std::string& path) {
  const auto r = row(path);
  if (!r)
    throw CacheKeyError(path);
  delete_entry(path, *r);
}

void ShelveCache::for_each_path(const std::function<void(const std::string&)>& visit) {
  for_each_key([&](const std::string& key) {
    if (key.starts_with(PATH_PREFIX))
      visit(key.substr(PATH_PREFIX.size()));
  });
}

// Walks all the keys on each call, as no running count is kept.
std::int64_t ShelveCache::count() {
  std::int64_t n = 0;
  for_each_path([&](const std::string&) { ++n; });
  return n;
}

void ShelveCache::filter(const std::function<bool(const std::string&)>& keep) {
  std::vector<std::string> rejected;
  for_each_path([&](const std::string& path) {
    if (!keep(path))
      rejected.push_back(path);
  });
  // A damaged record yields no id, so only its path key can be erased. The id key left behind
  // leads to nothing, and get_multiple passes over it.
  for (const std::string& path : rejected) {
    // An entry that went meanwhile is simply not there to delete.
    if (const auto r = row(path))
      delete_entry(path, *r);
    else
      erase(path_key(path));
  }
}

void ShelveCache::clear() {
  // The old handle goes first, since its own lock would block the reopening. With the pointer
  // cleared, a failed reopening leaves the cache closed and not holding a dead handle.
  gdbm_close(db());
  db_ = nullptr;
  open(GDBM_NEWDB);
  max_id_ = 1;
}

} // namespace core::pe
