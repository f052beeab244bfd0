#include "tscommon/xdg_base_dirs.h"

#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace tscommon {

namespace {

// A relative value is to be ignored, as the base directory rules say: it would name a different
// folder from every working folder.
const char* absolute_variable(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? value : nullptr;
}

Path base_folder(const char* variable, std::string_view fallback) {
  if (const char* value = absolute_variable(variable))
    return Path(value);
  return home_folder() / Path(fallback);
}

} // namespace

Path home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home)
    return Path(home);
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry;
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && *found->pw_dir)
    return Path(found->pw_dir);
  return Path("/");
}

Path xdg_data_home() {
  return base_folder("XDG_DATA_HOME", ".local/share");
}

Path xdg_cache_home() {
  return base_folder("XDG_CACHE_HOME", ".cache");
}

} // namespace tscommon
