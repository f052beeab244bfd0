#include "core/files/digest_cache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <string>
#include <unordered_set>
#include <vector>

#include "tscommon/fd.h"
#include "tscommon/log.h"

namespace core {
namespace {

namespace log = tscommon::log;

// Long enough for another scan's short write to end, short enough that a cache held open by a
// scan that runs on does not hold this one up.
constexpr int BUSY_TIMEOUT_MS = 2000;

constexpr const char* SCHEMA =
    "CREATE TABLE IF NOT EXISTS digests ("
    "device INTEGER NOT NULL, inode INTEGER NOT NULL, kind TEXT NOT NULL,"
    " size INTEGER NOT NULL, mtime_ns INTEGER NOT NULL,"
    " ctime_ns INTEGER NOT NULL, path TEXT NOT NULL,"
    " sample BLOB, whole BLOB,"
    " PRIMARY KEY (device, inode, kind)) WITHOUT ROWID";

// Why a cache file cannot serve, told apart by what to do about it.
struct CacheError {
  int code;
  std::string message;
  bool damaged() const {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
  }
};

void check(sqlite3* db, int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
    throw CacheError{sqlite3_extended_errcode(db), sqlite3_errmsg(db)};
}

void exec(sqlite3* db, const char* sql) {
  check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  check(db, sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr));
  return stmt;
}

std::int64_t as_int(auto value) {
  return static_cast<std::int64_t>(value);
}

void bind_key(sqlite3_stmt* stmt, const FileStamp& stamp, std::string_view kind) {
  sqlite3_bind_int64(stmt, 1, as_int(stamp.device));
  sqlite3_bind_int64(stmt, 2, as_int(stamp.inode));
  sqlite3_bind_text(stmt, 3, kind.data(), static_cast<int>(kind.size()), SQLITE_TRANSIENT);
}

void bind_digest(sqlite3_stmt* stmt, int index, const std::optional<Digest>& digest) {
  if (digest)
    sqlite3_bind_blob(stmt, index, digest->data(), static_cast<int>(digest->size()),
                      SQLITE_TRANSIENT);
  else
    sqlite3_bind_null(stmt, index);
}

std::optional<Digest> column_digest(sqlite3_stmt* stmt, int column) {
  Digest digest;
  if (sqlite3_column_type(stmt, column) != SQLITE_BLOB ||
      sqlite3_column_bytes(stmt, column) != static_cast<int>(digest.size()))
    return std::nullopt;
  std::memcpy(digest.data(), sqlite3_column_blob(stmt, column), digest.size());
  return digest;
}

// Tells the system that the cache file will be read soon, so that its pages come in from the disk
// in large reads rather than one page per step of the database's tree.
void read_ahead(const std::string& file) {
  const tscommon::Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() >= 0)
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_WILLNEED);
}

// Says why the cache cannot serve; a damaged file goes aside so that the next scan starts anew.
void report(const std::string& file, const CacheError& error) {
  if (error.damaged()) {
    const std::string aside = file + ".damaged";
    log::warning("The digest cache '%s' is damaged (%s); set aside as '%s'", file.c_str(),
                 error.message.c_str(), aside.c_str());
    std::rename(file.c_str(), aside.c_str());
  } else {
    log::warning("The digest cache '%s' cannot be used (%s); scanning without it", file.c_str(),
                 error.message.c_str());
  }
}

} // namespace

std::unique_ptr<DigestCache> DigestCache::load(const tscommon::Path& path) {
  std::string file = path.str();
  try {
    path.parent().makedirs();
  } catch (const std::exception&) {
    // Opening says why the cache cannot be made.
  }
  read_ahead(file);
  sqlite3* db = nullptr;
  // One thread at a time uses a cache: the connection needs no locks of its own.
  int rc = sqlite3_open_v2(
      file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<DigestCache> cache;
  try {
    if (rc != SQLITE_OK)
      throw CacheError{db ? sqlite3_extended_errcode(db) : rc, db ? sqlite3_errmsg(db) : ""};
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    cache.reset(new DigestCache(db, file));
    exec(db, SCHEMA);
    cache->read_entries();
    return cache;
  } catch (const CacheError& error) {
    if (cache)
      cache.reset();
    else if (db)
      sqlite3_close(db);
    report(file, error);
    return nullptr;
  }
}

bool DigestCache::purge(const std::vector<FilePtr>& walked) {
  try {
    purge_entries(walked);
    return true;
  } catch (const CacheError& error) {
    sqlite3_close(db_);
    db_ = nullptr;
    report(file_, error);
    return false;
  }
}

std::unique_ptr<DigestCache> DigestCache::open(const tscommon::Path& path,
                                               const std::vector<FilePtr>& walked) {
  std::unique_ptr<DigestCache> cache = load(path);
  if (cache && !cache->purge(walked))
    cache.reset();
  return cache;
}

DigestCache::DigestCache(sqlite3* db, std::string file) : db_(db), file_(std::move(file)) {}

DigestCache::~DigestCache() {
  commit();
  sqlite3_finalize(get_);
  sqlite3_finalize(put_);
  sqlite3_close(db_);
}

std::size_t DigestCache::InodeHash::operator()(const Inode& key) const {
  return std::hash<std::int64_t>()(key.inode) ^ (std::hash<std::int64_t>()(key.device) << 1);
}

namespace {

// What the walk saw: the inodes of its files and the folders it listed for them.
class Walked {
public:
  explicit Walked(const std::vector<FilePtr>& files) : files_(files) {
    inodes.reserve(files.size());
    for (const FilePtr& file : files) {
      // Only the walk's own status counts: asking the disk here is what this spares.
      if (!counts(*file))
        continue;
      const std::optional<FileStamp> stamp = file->stamp();
      inodes.try_emplace({as_int(stamp->device), as_int(stamp->inode)});
    }
  }

  bool saw(const DigestCache::Inode& entry) const { return inodes.contains(entry); }

  // Whether the file of an entry whose inode the walk did not see is gone; a status query only
  // outside the folders walked.
  bool gone_unseen(const DigestCache::Inode& entry, std::string_view path) {
    if (path.rfind('/') != std::string_view::npos &&
        folders().contains(std::string(folder_of(path))))
      return true;
    const std::optional<EntryStat> now = entry_stat(tscommon::Path(std::string(path)));
    return !now || as_int(now->device) != entry.device || as_int(now->inode) != entry.inode;
  }

  // Their rows are filled in once the purge has kept its rows: the cache then answers from it.
  DigestCache::RowsOfInode inodes;

private:
  static bool counts(const File& file) {
    return !file.digests_read_other_files() && file.has_stamp();
  }

  static std::string_view folder_of(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view()
                                           : path.substr(0, slash == 0 ? 1 : slash);
  }

  // Made when first asked: a rescan of unchanged folders has no entry that the walk did not see.
  const std::unordered_set<std::string>& folders() {
    if (folders_)
      return *folders_;
    folders_.emplace();
    std::string_view last_folder;
    for (const FilePtr& file : files_) {
      if (!counts(*file))
        continue;
      // The walk hands out a folder's files one after the other.
      std::string path = file->path().str();
      const std::string_view folder = folder_of(path);
      if (folder != last_folder)
        last_folder = *folders_->insert(std::string(folder)).first;
    }
    return *folders_;
  }

  const std::vector<FilePtr>& files_;
  std::optional<std::unordered_set<std::string>> folders_;
};

} // namespace

void DigestCache::read_entries() {
  sqlite3_stmt* all = prepare(db_, "SELECT device, inode, path, kind, size, mtime_ns, ctime_ns,"
                                   " sample, whole FROM digests");
  int rc;
  while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
    const auto* path = reinterpret_cast<const char*>(sqlite3_column_text(all, 2));
    const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(all, 3));
    read_.push_back({{sqlite3_column_int64(all, 0), sqlite3_column_int64(all, 1)},
                     kind ? kind : "",
                     sqlite3_column_int64(all, 4),
                     sqlite3_column_int64(all, 5),
                     sqlite3_column_int64(all, 6),
                     {column_digest(all, 7), column_digest(all, 8)}});
    if (path)
      paths_ += path;
    path_ends_.push_back(paths_.size());
  }
  sqlite3_finalize(all);
  check(db_, rc);
}

void DigestCache::purge_entries(const std::vector<FilePtr>& walked_files) {
  Walked walked(walked_files);
  std::vector<Inode> gone;
  std::vector<Entry> kept;
  kept.reserve(read_.size());
  for (std::size_t i = 0; i < read_.size(); ++i) {
    const Inode& entry = read_[i].inode;
    const std::string_view path = path_of(i);
    if (walked.saw(entry))
      kept.push_back(std::move(read_[i]));
    else if (path.empty() || walked.gone_unseen(entry, path))
      gone.push_back(entry);
  }
  read_.clear();
  paths_ = {};
  path_ends_ = {};
  // Even with nothing to delete: the write lock it takes tells whether another scan holds the file.
  remove(gone);
  // The table's own order is that of its key, which begins with the inode.
  const auto by_inode = [](const Entry& a, const Entry& b) { return a.inode < b.inode; };
  if (!std::is_sorted(kept.begin(), kept.end(), by_inode))
    std::stable_sort(kept.begin(), kept.end(), by_inode);
  read_ = std::move(kept);
  walked_ = std::move(walked.inodes);
  for (std::uint32_t i = 0; i < read_.size(); ++i) {
    Rows& rows = walked_[read_[i].inode];
    if (rows.count++ == 0)
      rows.first = i;
  }
  if (!gone.empty())
    log::info("Digest cache: %zu entries of files that are gone purged", gone.size());
}

std::string_view DigestCache::path_of(std::size_t row) const {
  const std::size_t begin = row == 0 ? 0 : path_ends_[row - 1];
  return std::string_view(paths_).substr(begin, path_ends_[row] - begin);
}

void DigestCache::remove(const std::vector<Inode>& gone) {
  exec(db_, "BEGIN IMMEDIATE");
  try {
    sqlite3_stmt* statement = prepare(db_, "DELETE FROM digests WHERE device = ? AND inode = ?");
    for (const Inode& entry : gone) {
      sqlite3_bind_int64(statement, 1, entry.device);
      sqlite3_bind_int64(statement, 2, entry.inode);
      const int rc = sqlite3_step(statement);
      sqlite3_reset(statement);
      if (rc != SQLITE_DONE) {
        sqlite3_finalize(statement);
        check(db_, rc);
      }
    }
    sqlite3_finalize(statement);
    exec(db_, "COMMIT");
  } catch (const CacheError&) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void DigestCache::begin(bool write) {
  if (in_transaction_ && (writing_ || !write))
    return;
  if (in_transaction_)
    exec(db_, "COMMIT");
  in_transaction_ = false;
  exec(db_, write ? "BEGIN IMMEDIATE" : "BEGIN");
  in_transaction_ = true;
  writing_ = write;
}

DigestCache::Digests DigestCache::get(const FileStamp& stamp, std::string_view kind) {
  if (!usable())
    return {};
  const Inode inode{as_int(stamp.device), as_int(stamp.inode)};
  if (const auto walked = walked_.find(inode); walked != walked_.end()) {
    const auto answer = [&](const Entry& entry) {
      const bool same = entry.size == stamp.size && entry.mtime_ns == stamp.mtime_ns &&
                        entry.ctime_ns == stamp.ctime_ns;
      return same ? entry.digests : Digests{};
    };
    if (const auto found = written_.find(inode); found != written_.end()) {
      for (const Entry& entry : found->second) {
        if (entry.kind == kind)
          return answer(entry);
      }
    }
    const Rows rows = walked->second;
    for (std::uint32_t i = rows.first; i < rows.first + rows.count; ++i) {
      if (read_[i].kind == kind)
        return answer(read_[i]);
    }
    return {};
  }
  try {
    begin(/*write=*/false);
    if (!get_)
      get_ = prepare(db_, "SELECT size, mtime_ns, ctime_ns, sample, whole FROM digests"
                          " WHERE device = ? AND inode = ? AND kind = ?");
    bind_key(get_, stamp, kind);
    Digests found;
    const int rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW && sqlite3_column_int64(get_, 0) == stamp.size &&
        sqlite3_column_int64(get_, 1) == stamp.mtime_ns &&
        sqlite3_column_int64(get_, 2) == stamp.ctime_ns) {
      found.sample = column_digest(get_, 3);
      found.whole = column_digest(get_, 4);
    }
    sqlite3_reset(get_);
    check(db_, rc);
    return found;
  } catch (const CacheError& error) {
    fail(error.message.c_str());
    return {};
  }
}

void DigestCache::put(const FileStamp& stamp, std::string_view kind, const tscommon::Path& path,
                      const Digests& digests) {
  if (!usable() || (!digests.sample && !digests.whole))
    return;
  try {
    begin(/*write=*/true);
    if (!put_)
      put_ = prepare(db_, "INSERT OR REPLACE INTO digests (device, inode, kind, size, mtime_ns,"
                          " ctime_ns, path, sample, whole) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    bind_key(put_, stamp, kind);
    sqlite3_bind_int64(put_, 4, stamp.size);
    sqlite3_bind_int64(put_, 5, stamp.mtime_ns);
    sqlite3_bind_int64(put_, 6, stamp.ctime_ns);
    const std::string text = path.str();
    sqlite3_bind_text(put_, 7, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    bind_digest(put_, 8, digests.sample);
    bind_digest(put_, 9, digests.whole);
    const int rc = sqlite3_step(put_);
    sqlite3_reset(put_);
    check(db_, rc);
  } catch (const CacheError& error) {
    fail(error.message.c_str());
    return;
  }
  const Inode inode{as_int(stamp.device), as_int(stamp.inode)};
  if (!walked_.contains(inode))
    return;
  // The row replaced the inode's other row of this kind: memory follows.
  std::vector<Entry>& entries = written_[inode];
  std::erase_if(entries, [&](const Entry& entry) { return entry.kind == kind; });
  entries.push_back(
      {inode, std::string(kind), stamp.size, stamp.mtime_ns, stamp.ctime_ns, digests});
}

void DigestCache::commit() {
  if (!usable() || !in_transaction_)
    return;
  in_transaction_ = false;
  try {
    exec(db_, "COMMIT");
  } catch (const CacheError& error) {
    fail(error.message.c_str());
  }
}

void DigestCache::fail(const char* what) {
  log::warning("The digest cache failed (%s); scanning on without it", what);
  if (in_transaction_)
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  in_transaction_ = false;
  sqlite3_finalize(get_);
  sqlite3_finalize(put_);
  get_ = put_ = nullptr;
  sqlite3_close(db_);
  db_ = nullptr;
}

} // namespace core
