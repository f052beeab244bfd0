#include "core/actions/file_checks.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "core/actions/action_errors.h"
#include "tscommon/fd.h"

namespace core {
namespace {

using tscommon::Path;

[[noreturn]] void fail(const Path& path) {
  throw std::system_error(errno, std::generic_category(), path.str());
}

tscommon::Fd open_for_reading(const Path& path) {
  tscommon::Fd fd(::open(path.str().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0)
    fail(path);
  return fd;
}

// Fills `buffer` as far as the file goes; the count read.
std::size_t read_full(int fd, char* buffer, std::size_t size, const Path& path) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, buffer + done, size - done);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      fail(path);
    }
    if (got == 0)
      break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

bool same_file_contents(const Path& a, const Path& b) {
  tscommon::Fd fa = open_for_reading(a);
  tscommon::Fd fb = open_for_reading(b);
  struct stat sa {};
  struct stat sb {};
  if (::fstat(fa.get(), &sa) != 0)
    fail(a);
  if (::fstat(fb.get(), &sb) != 0)
    fail(b);
  if (sa.st_size != sb.st_size)
    return false;
  constexpr std::size_t CHUNK = 256 * 1024;
  std::vector<char> ba(CHUNK);
  std::vector<char> bb(CHUNK);
  while (true) {
    const std::size_t na = read_full(fa.get(), ba.data(), CHUNK, a);
    const std::size_t nb = read_full(fb.get(), bb.data(), CHUNK, b);
    if (na != nb || std::memcmp(ba.data(), bb.data(), na) != 0)
      return false;
    if (na < CHUNK)
      return true;
  }
}

std::string link_target(const Path& path) {
  std::vector<char> buffer(256);
  while (true) {
    const ssize_t n = ::readlink(path.str().c_str(), buffer.data(), buffer.size());
    if (n < 0)
      fail(path);
    if (static_cast<std::size_t>(n) < buffer.size())
      return std::string(buffer.data(), static_cast<std::size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

std::vector<std::string> sorted_names(const Path& folder) {
  std::vector<std::string> names;
  for (const Path& child : folder.listdir())
    names.emplace_back(child.name());
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace

void check_unchanged(File& file) {
  const struct stat st = file.path().lstat();
  const double mtime =
      static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
  // A folder's recorded size sums its tree; its own time changes with its entries.
  const bool size_differs = S_ISREG(st.st_mode) && st.st_size != file.size();
  if (size_differs || mtime != file.mtime())
    throw ChangedSinceScanError(file.path().str());
}

bool same_contents(const Path& a, const Path& b) {
  const struct stat sa = a.lstat();
  const struct stat sb = b.lstat();
  if ((sa.st_mode & S_IFMT) != (sb.st_mode & S_IFMT))
    return false;
  if (S_ISREG(sa.st_mode))
    return same_file_contents(a, b);
  if (S_ISLNK(sa.st_mode))
    return link_target(a) == link_target(b);
  if (!S_ISDIR(sa.st_mode))
    return false;
  const std::vector<std::string> names = sorted_names(a);
  if (names != sorted_names(b))
    return false;
  return std::all_of(names.begin(), names.end(), [&](const std::string& name) {
    return same_contents(a / Path(std::vector<std::string>{name}),
                         b / Path(std::vector<std::string>{name}));
  });
}

bool same_file(const Path& a, const Path& b) {
  struct stat sa {};
  struct stat sb {};
  if (::lstat(a.str().c_str(), &sa) != 0 || ::lstat(b.str().c_str(), &sb) != 0)
    return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool lexists(const Path& path) {
  struct stat st {};
  return ::lstat(path.str().c_str(), &st) == 0;
}

} // namespace core
