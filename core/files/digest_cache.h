#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/files/digest.h"
#include "core/files/file.h"
#include "core/files/folder_listing.h"
#include "tscommon/path.h"

struct sqlite3;
struct sqlite3_stmt;

namespace core {

// Digests of files read by earlier scans, so that a rescan of unchanged files reads nothing but
// their status. An entry answers only for the file it was stored for: same device and inode, same
// size, same modification and change times to the nanosecond, and the same kind of file (a music
// file's sample is its audio data, not the plain file's). Used by one thread at a time.
//
// Every entry is read into memory when the cache is opened, which a scan does while its walk
// runs, so that a rescan asks the database nothing per file; the purge then keeps in memory only
// the entries of the files the walk saw.
class DigestCache {
public:
  // Opens or creates the cache file and reads its entries. Null, after a warning, when the file
  // cannot serve: a damaged file or one that is not a database is set aside (renamed with
  // ".damaged" appended) so that the next scan starts a fresh one; a locked one is left alone.
  static std::unique_ptr<DigestCache> load(const tscommon::Path& path);
  // Purges the entries of files that are gone, in one transaction. `walked` is what the scan's
  // walk found: an entry whose device and inode it saw is kept, one in a folder it listed but
  // whose inode it did not see is gone, and only entries of other folders are judged by a status
  // query of their path (gone unless it still names that device and inode). False, after a
  // warning and with the file set aside as load() would, when the cache cannot serve.
  bool purge(const std::vector<FilePtr>& walked);
  // load() and purge() in one step; null when either fails.
  static std::unique_ptr<DigestCache> open(const tscommon::Path& path,
                                           const std::vector<FilePtr>& walked = {});
  ~DigestCache();
  DigestCache(const DigestCache&) = delete;
  DigestCache& operator=(const DigestCache&) = delete;

  struct Digests {
    std::optional<Digest> sample;
    std::optional<Digest> whole;
  };
  // What is known of the file with this stamp; empty digests when nothing is. A file the walk
  // saw is answered from memory; for another, successive gets share one read transaction until
  // commit(), so that the file is locked and checked once.
  Digests get(const FileStamp& stamp, std::string_view kind);
  // Records the digests known of a file (either may be absent), replacing older ones of its
  // inode. Kept in an open transaction until commit().
  void put(const FileStamp& stamp, std::string_view kind, const tscommon::Path& path,
           const Digests& digests);
  // Ends the open transaction, writing what put() recorded. A failure is logged; the cache is
  // then left unused. Readers wait on no one: call it before long work between gets and puts.
  void commit();

  struct Inode {
    std::int64_t device;
    std::int64_t inode;
    friend auto operator<=>(const Inode&, const Inode&) = default;
  };
  struct InodeHash {
    std::size_t operator()(const Inode& key) const;
  };
  // Where an inode's rows lie among the rows kept in memory (none for some walked inodes).
  struct Rows {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };
  using RowsOfInode = std::unordered_map<Inode, Rows, InodeHash>;

private:
  // One stored row: of any inode until the purge, of an inode the walk saw after it.
  struct Entry {
    Inode inode;
    std::string kind;
    std::int64_t size;
    std::int64_t mtime_ns;
    std::int64_t ctime_ns;
    Digests digests;
  };
  DigestCache(sqlite3* db, std::string file);
  void read_entries();
  void purge_entries(const std::vector<FilePtr>& walked);
  std::string_view path_of(std::size_t row) const;
  // Deletes the rows of these inodes, in one write transaction.
  void remove(const std::vector<Inode>& gone);
  // Starts a transaction unless one that serves is open: writing needs a write transaction.
  void begin(bool write);
  bool usable() const { return db_ != nullptr; }
  void fail(const char* what);

  sqlite3* db_;
  std::string file_;
  // The rows of the walked inodes that the purge kept, sorted by inode; where each walked inode's
  // rows lie among them, looked up once for each file a scan compares; and the rows put() stored
  // for them since, which answer in place of read ones of their kind.
  std::vector<Entry> read_;
  RowsOfInode walked_;
  std::unordered_map<Inode, std::vector<Entry>, InodeHash> written_;
  // The path of each row until the purge, one after the other in one text: read_ and path_ends_
  // share their order.
  std::string paths_;
  std::vector<std::size_t> path_ends_;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  bool in_transaction_ = false;
  bool writing_ = false;
};

} // namespace core
