#include "tscommon/conflict.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <system_error>
#include <unordered_set>

namespace tscommon {

namespace {

// Length of the conflict prefix at the start of `name`, 0 when there is none.
size_t conflict_prefix_length(std::string_view name) {
  if (name.empty() || name[0] != '[')
    return 0;
  size_t pos = 1;
  while (pos < name.size() && std::isdigit(static_cast<unsigned char>(name[pos])))
    ++pos;
  size_t digits = pos - 1;
  if (digits < 3 || name.substr(pos, 2) != "] ")
    return 0;
  return pos + 2;
}

bool exists_as_name(const Path& path) {
  return path.exists() || path.islink();
}

bool is_exists_error(const std::system_error& error) {
  return error.code() == std::errc::file_exists;
}

// Another program may take the chosen name between the choice and the operation; the choice is
// then made again, a bounded number of times so that a folder that fills faster than we look
// cannot keep us here.
constexpr int NAME_ATTEMPTS = 100;

Path with_free_name(const Path& source, const Path& destination,
                    const std::function<void(const Path&)>& operation) {
  Path target = destination;
  if (target.isdir() && !source.isdir())
    target = target / Path(std::vector<std::string>{std::string(source.name())});
  for (int attempt = 1;; ++attempt) {
    if (exists_as_name(target)) {
      std::vector<std::string> names;
      for (const Path& child : target.parent().listdir())
        names.emplace_back(child.name());
      target = target.parent() /
               Path(std::vector<std::string>{get_conflicted_name(names, target.name())});
    }
    try {
      operation(target);
      return target;
    } catch (const std::system_error& error) {
      if (!is_exists_error(error) || attempt == NAME_ATTEMPTS)
        throw;
    }
  }
}

} // namespace

bool is_conflicted(std::string_view name) {
  return conflict_prefix_length(name) > 0;
}

std::string get_unconflicted_name(std::string_view name) {
  return std::string(name.substr(conflict_prefix_length(name)));
}

std::string get_conflicted_name(const std::vector<std::string>& names_present,
                                std::string_view name) {
  std::string plain = get_unconflicted_name(name);
  const std::unordered_set<std::string> taken(names_present.begin(), names_present.end());
  if (!taken.contains(plain))
    return plain;
  for (unsigned counter = 0;; ++counter) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "[%03u] ", counter);
    std::string candidate = prefix + plain;
    if (!taken.contains(candidate))
      return candidate;
  }
}

Path smart_move(const Path& source, const Path& destination) {
  return with_free_name(source, destination, [&](const Path& target) { source.move(target); });
}

Path smart_copy(const Path& source, const Path& destination) {
  return with_free_name(source, destination, [&](const Path& target) {
    try {
      source.copy(target);
    } catch (const std::system_error& error) {
      // Some systems refuse to open a folder for reading with an access error rather than
      // EISDIR; only a real folder goes on as a tree, so an unreadable file keeps its own error.
      bool folder = error.code() == std::errc::is_a_directory ||
                    (error.code() == std::errc::permission_denied && source.isdir());
      if (!folder)
        throw;
      source.copytree(target);
    }
  });
}

} // namespace tscommon
