#pragma once

#include <optional>
#include <string>

#include "core/pe/cache.h"

struct gdbm_file_info;

namespace core::pe {

// The store could not be opened or read. Locks count too: a writer is alone with the store.
class ShelveError : public std::runtime_error {
public:
  ShelveError(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
  // GDBM's error number.
  int code() const { return code_; }

private:
  int code_;
};

// The picture cache as a key-value store in one GDBM file. "path:<path>" holds the entry (its id,
// mtime and block text); "id:<id>" holds the text of the entry's path key. A new entry takes the
// greatest id in use plus one, the first one 2. Several read-only opens may read at once; a
// read-write open is alone and waits up to 5 seconds for the others to go.
class ShelveCache final : public Cache {
public:
  // Without a path, the store lives in a new temporary folder that close() removes. A read-only
  // open never creates the file. A read-write open replaces a file that is not a store of this
  // kind, or a damaged one, with an empty store, logging a warning. Throws ShelveError.
  explicit ShelveCache(std::string path = {}, bool readonly = false);
  ~ShelveCache() override;

  bool contains(const std::string& path) override;
  void set(const std::string& path, std::span<const Color> blocks) override;
  std::int64_t get_id(const std::string& path) override;
  void get_multiple(std::span<const std::int64_t> ids,
                    const std::function<void(std::int64_t, Blocks)>& visit) override;
  void purge_outdated() override;
  void close() override;

  Blocks get(const std::string& path) override;
  Blocks get(std::int64_t id) override;
  void remove(const std::string& path) override;
  void for_each_path(const std::function<void(const std::string&)>& visit) override;
  std::int64_t count() override;
  void filter(const std::function<bool(const std::string&)>& keep) override;
  void clear() override;

private:
  // One stored entry.
  struct Row {
    std::int64_t id = 0;
    std::int64_t mtime = 0;
    std::string blocks;
  };

  void open(int mode);
  [[noreturn]] void fail() const;
  gdbm_file_info* db() const;
  std::optional<std::string> fetch(const std::string& key) const;
  void store(const std::string& key, const std::string& value);
  // Whether the key was there.
  bool erase(const std::string& key);
  std::optional<Row> row(const std::string& path) const;
  void delete_entry(const std::string& path, const Row& row);
  void for_each_key(const std::function<void(const std::string&)>& visit) const;
  std::int64_t scan_max_id() const;

  std::string path_;
  bool readonly_;
  // The folder made for a store without a path.
  std::string temp_dir_;
  gdbm_file_info* db_ = nullptr;
  std::int64_t max_id_ = 1;
};

} // namespace core::pe
