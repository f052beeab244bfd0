#pragma once

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/selection/exclude_list.h"
#include "tscommon/path.h"

namespace core {

// Stored in the directories file by number: the values must not change. A state read from a file
// may hold another number; it then counts as neither Reference nor Excluded.
enum class DirectoryState : int { Normal = 0, Reference = 1, Excluded = 2 };

// The states stored for folders, in the order they were first stored (the order they are saved in).
class DirectoryStates {
public:
  using Entry = std::pair<tscommon::Path, DirectoryState>;

  std::optional<DirectoryState> stored(const tscommon::Path& path) const;
  // Stores `state` for `path`, in its old place when it had one.
  void store(const tscommon::Path& path, DirectoryState state);
  // Forgets the states stored strictly under `path`.
  void erase_below(const tscommon::Path& path);
  // Whether a state is stored for a path strictly under `path`.
  bool has_below(const tscommon::Path& path) const;
  // The state of the nearest stored ancestor (strictly above `path`), or Normal.
  DirectoryState inherited(const tscommon::Path& path) const;

  const std::vector<Entry>& entries() const { return entries_; }
  void clear();

private:
  std::vector<Entry> entries_;
  std::unordered_map<tscommon::Path, std::size_t> index_;
};

// Excluded for a folder whose name an enabled expression matches (`patterns` may be null), or
// whose name starts with "." while `exclude_hidden`; absent otherwise.
std::optional<DirectoryState> default_state(const tscommon::Path& folder,
                                            const ExcludePatterns* patterns,
                                            bool exclude_hidden = true);

} // namespace core
