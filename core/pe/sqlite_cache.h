#pragma once

#include <optional>
#include <string>

#include "core/pe/cache.h"
#include "core/pe/sqlite.h"

namespace core::pe {

// The picture cache in an SQLite database: one table `pictures(path, mtime, blocks)` whose rowid
// is the entry id. A file that is not a database, or a damaged one, is deleted and made anew when
// opened, so the cache silently starts empty; a table of another layout is replaced.
// Read-only opens (the worker threads, each keeping one for its comparison tasks) still open the
// file for writing, but skip the check of every page that a writer's open makes, and keep a small
// page cache.
class SqliteCache final : public Cache {
public:
  // ":memory:" is a private in-memory database. Throws sqlite::DatabaseError when the database
  // cannot be made usable (for instance when it stays locked while its tables are created).
  explicit SqliteCache(std::string db = ":memory:", bool readonly = false);
  ~SqliteCache() override = default;

  bool contains(const std::string& path) override;
  void set(const std::string& path, std::span<const Color> blocks) override;
  std::int64_t get_id(const std::string& path) override;
  // One reading of the table instead of a query per path, each of which takes the file's lock.
  std::vector<std::optional<std::int64_t>> get_ids(std::span<const std::string> paths) override;
  void get_multiple(std::span<const std::int64_t> ids,
                    const std::function<void(std::int64_t, Blocks)>& visit) override;
  void purge_outdated() override;
  void close() override { con_.reset(); }

  Blocks get(const std::string& path) override;
  Blocks get(std::int64_t id) override;
  void remove(const std::string& path) override;
  void for_each_path(const std::function<void(const std::string&)>& visit) override;
  std::int64_t count() override;
  void filter(const std::function<bool(const std::string&)>& keep) override;
  void clear() override;

private:
  void open();
  void create_tables();
  // Throws sqlite::DatabaseError when a page of the file is damaged.
  void check_pages();
  void delete_rows(const std::vector<std::int64_t>& ids);
  sqlite::Database& con();

  std::string db_;
  bool readonly_;
  std::optional<sqlite::Database> con_;
};

} // namespace core::pe
