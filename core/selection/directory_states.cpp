/*
 * Keeps folder states in a vector, in the order they were first stored, with a hash map from path
 * to vector position for exact lookups. Every change has to leave both in step, since the map
 * holds plain positions. Questions about ancestors or descendants scan the vector instead.
 * default_state stands apart: it judges a folder by its name and reads no stored state.
 */
#include "core/selection/directory_states.h"

#include <algorithm>

namespace core {

std::optional<DirectoryState> DirectoryStates::stored(const tscommon::Path& path) const {
  auto it = index_.find(path);
  if (it == index_.end())
    return std::nullopt;
  return entries_[it->second].second;
}

void DirectoryStates::store(const tscommon::Path& path, DirectoryState state) {
  // The size is taken before the append, so it is the position the new entry will get; a known
  // path keeps its position.
  auto [it, inserted] = index_.try_emplace(path, entries_.size());
  if (inserted)
    entries_.emplace_back(path, state);
  else
    entries_[it->second].second = state;
}

void DirectoryStates::erase_below(const tscommon::Path& path) {
  if (!has_below(path))
    return;
  std::erase_if(entries_, [&](const Entry& entry) { return path.is_parent_of(entry.first); });
  // Erasing moves later entries down, so the old positions would point at the wrong entry or past
  // the end.
  index_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i)
    index_.emplace(entries_[i].first, i);
}

bool DirectoryStates::has_below(const tscommon::Path& path) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& entry) { return path.is_parent_of(entry.first); });
}

DirectoryState DirectoryStates::inherited(const tscommon::Path& path) const {
  DirectoryState state = DirectoryState::Normal;
  std::size_t depth = 0;
  for (const auto& [stored_path, stored_state] : entries_) {
    // Ancestors of one path are prefixes of it, so the longest is the nearest: with /a and /a/b
    // stored, /a/b/c takes the state of /a/b in whichever order they were stored.
    if (stored_path.size() > depth && stored_path.is_parent_of(path)) {
      depth = stored_path.size();
      state = stored_state;
    }
  }
  return state;
}

void DirectoryStates::clear() {
  entries_.clear();
  index_.clear();
}

std::optional<DirectoryState> default_state(const tscommon::Path& folder,
                                            const ExcludePatterns* patterns, bool exclude_hidden) {
  const std::string_view name = folder.name();
  if (patterns && std::any_of(patterns->folders.begin(), patterns->folders.end(),
                              [&](const RegexPtr& pattern) { return pattern->matches(name); }))
    return DirectoryState::Excluded;
  if (exclude_hidden && name.starts_with('.'))
    return DirectoryState::Excluded;
  return std::nullopt;
}

} // namespace core
