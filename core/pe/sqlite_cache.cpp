#include "core/pe/sqlite_cache.h"

#include <cstdio>
#include <sqlite3.h>
#include <unordered_map>

#include "core/pe/block_text.h"
#include "tscommon/log.h"

namespace core::pe {
namespace {

namespace log = tscommon::log;

constexpr const char* MEMORY = ":memory:";
// The page cache of a read-only connection, in KiB.
constexpr int READER_CACHE_KIB = 256;

// "a,b,c" for an id list. Only whole numbers that the caller holds as numbers go into SQL text
// this way: the statement stays one however many ids there are.
std::string id_list(std::span<const std::int64_t> ids) {
  std::string text;
  for (std::int64_t id : ids) {
    if (!text.empty())
      text += ',';
    text += std::to_string(id);
  }
  return text;
}

// A damaged block text counts as no blocks at all, which never matches.
Blocks decode_blocks(std::string_view text, std::int64_t id) {
  try {
    return string_to_colors(text);
  } catch (const std::invalid_argument&) {
    log::warning("Picture cache entry %lld holds damaged blocks", static_cast<long long>(id));
    return {};
  }
}

} // namespace

SqliteCache::SqliteCache(std::string db, bool readonly) : db_(std::move(db)), readonly_(readonly) {
  open();
}

sqlite::Database& SqliteCache::con() {
  if (!con_)
    throw std::logic_error("picture cache used after close");
  return *con_;
}

void SqliteCache::open() {
  for (int attempt = 0;; ++attempt) {
    try {
      con_.emplace(db_);
      // The cache only holds what can be computed again, and the check below finds a file that a
      // power failure damaged; waiting for the disk after every picture's entry would make the
      // first scan of a large folder spend most of its time there.
      con_->exec("pragma synchronous = off");
      try {
        con_->exec("select path, mtime, blocks from pictures where 1=2");
      } catch (const sqlite::OperationalError&) {
        log::debug("Creating picture cache tables.");
        create_tables();
      }
      if (readonly_) {
        // Every worker keeps its reader for the whole comparison: a small page cache each keeps
        // their memory low, the system's own cache of the file serving them all.
        con_->exec("pragma cache_size = -" + std::to_string(READER_CACHE_KIB));
      } else {
        check_pages();
      }
      return;
    } catch (const sqlite::OperationalError&) {
      // A lock held beyond the busy time-out while the tables are made: the caller decides.
      con_.reset();
      throw;
    } catch (const sqlite::DatabaseError& e) {
      con_.reset();
      if (attempt > 0 || db_ == MEMORY)
        throw;
      log::warning("Could not create picture cache because of an error: %s", e.what());
      // A stale journal would otherwise be played back into the new file.
      for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        std::remove((db_ + suffix).c_str());
    }
  }
}

void SqliteCache::check_pages() {
  // A cut or damaged file may still hold a sound schema; its damage would otherwise surface in
  // the middle of a scan's preparation, after entries were already written to it.
  auto stmt = con().prepare("pragma quick_check");
  if (!stmt.step() || stmt.column_text(0) != "ok")
    throw sqlite::DatabaseError("picture cache file is damaged", SQLITE_CORRUPT);
}

void SqliteCache::create_tables() {
  auto& db = con();
  db.exec("drop table if exists pictures");
  db.exec("drop index if exists idx_path");
  db.exec("create table pictures(path TEXT, mtime INTEGER, blocks TEXT)");
  db.exec("create index idx_path on pictures (path)");
}

bool SqliteCache::contains(const std::string& path) {
  auto stmt = con().prepare("select count(*) from pictures where path = ?");
  stmt.bind(1, path);
  return stmt.step() && stmt.column_int64(0) > 0;
}

void SqliteCache::set(const std::string& path, std::span<const Color> blocks) {
  const std::string text = colors_to_string(blocks);
  const std::int64_t mtime = detail::file_mtime(path).value_or(0);
  try {
    if (contains(path)) {
      auto stmt = con().prepare("update pictures set blocks = ?, mtime = ? where path = ?");
      stmt.bind(1, text).bind(2, mtime).bind(3, path).run();
    } else {
      auto stmt = con().prepare("insert into pictures(blocks,mtime,path) values(?,?,?)");
      stmt.bind(1, text).bind(2, mtime).bind(3, path).run();
    }
  } catch (const sqlite::OperationalError&) {
    log::warning("Picture cache could not set value for key '%s'", path.c_str());
  } catch (const sqlite::DatabaseError& e) {
    log::warning("DatabaseError while setting value for key '%s': %s", path.c_str(), e.what());
  }
}

std::int64_t SqliteCache::get_id(const std::string& path) {
  auto stmt = con().prepare("select rowid from pictures where path = ?");
  stmt.bind(1, path);
  if (!stmt.step())
    throw CacheValueError(path);
  return stmt.column_int64(0);
}

std::vector<std::optional<std::int64_t>> SqliteCache::get_ids(std::span<const std::string> paths) {
  std::unordered_map<std::string, std::int64_t> by_path;
  {
    auto stmt = con().prepare("select rowid, path from pictures order by rowid");
    while (stmt.step())
      by_path.emplace(stmt.column_text(1), stmt.column_int64(0));
  }
  std::vector<std::optional<std::int64_t>> ids;
  ids.reserve(paths.size());
  for (const std::string& path : paths) {
    auto it = by_path.find(path);
    ids.push_back(it == by_path.end() ? std::nullopt : std::optional(it->second));
  }
  return ids;
}

void SqliteCache::get_multiple(std::span<const std::int64_t> ids,
                               const std::function<void(std::int64_t, Blocks)>& visit) {
  if (ids.empty())
    return;
  auto stmt =
      con().prepare("select rowid, blocks from pictures where rowid in (" + id_list(ids) + ")");
  while (stmt.step()) {
    const std::int64_t id = stmt.column_int64(0);
    visit(id, decode_blocks(stmt.column_text(1), id));
  }
}

void SqliteCache::purge_outdated() {
  std::vector<std::int64_t> outdated;
  {
    auto stmt = con().prepare("select rowid, path, mtime from pictures");
    while (stmt.step()) {
      if (detail::is_outdated(std::string(stmt.column_text(1)), stmt.column_int64(2)))
        outdated.push_back(stmt.column_int64(0));
    }
  }
  delete_rows(outdated);
}

void SqliteCache::delete_rows(const std::vector<std::int64_t>& ids) {
  if (!ids.empty())
    con().exec("delete from pictures where rowid in (" + id_list(ids) + ")");
}

Blocks SqliteCache::get(const std::string& path) {
  auto stmt = con().prepare("select blocks from pictures where path = ?");
  stmt.bind(1, path);
  if (!stmt.step())
    throw CacheKeyError(path);
  return string_to_colors(stmt.column_text(0));
}

Blocks SqliteCache::get(std::int64_t id) {
  auto stmt = con().prepare("select blocks from pictures where rowid = ?");
  stmt.bind(1, id);
  if (!stmt.step())
    throw CacheKeyError(std::to_string(id));
  return string_to_colors(stmt.column_text(0));
}

void SqliteCache::remove(const std::string& path) {
  if (!contains(path))
    throw CacheKeyError(path);
  auto stmt = con().prepare("delete from pictures where path = ?");
  stmt.bind(1, path).run();
}

void SqliteCache::for_each_path(const std::function<void(const std::string&)>& visit) {
  auto stmt = con().prepare("select path from pictures");
  while (stmt.step())
    visit(std::string(stmt.column_text(0)));
}

std::int64_t SqliteCache::count() {
  auto stmt = con().prepare("select count(*) from pictures");
  return stmt.step() ? stmt.column_int64(0) : 0;
}

void SqliteCache::filter(const std::function<bool(const std::string&)>& keep) {
  std::vector<std::int64_t> rejected;
  {
    auto stmt = con().prepare("select rowid, path from pictures");
    while (stmt.step()) {
      if (!keep(std::string(stmt.column_text(1))))
        rejected.push_back(stmt.column_int64(0));
    }
  }
  delete_rows(rejected);
}

void SqliteCache::clear() {
  close();
  if (db_ != MEMORY)
    std::remove(db_.c_str());
  open();
}

} // namespace core::pe
