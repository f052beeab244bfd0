/*
 * Answers, from file statuses and bytes, whether a path still holds what the scan saw and whether
 * two paths hold the same thing. Callers take a status with entry_status and pass it on to the
 * other checks; same_contents walks folder trees by calling itself and leaves regular files to
 * same_file_contents, which ties each opened file to the status it was given.
 */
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
  // O_NOFOLLOW makes the open fail if the last part of the path has become a symbolic link since
  // its status was taken.
  tscommon::Fd fd(::open(path.str().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0)
    fail(path);
  return fd;
}

// Fills `buffer` as far as the file goes; the count read.
std::size_t read_full(int fd, char* buffer, std::size_t size, const Path& path) {
  std::size_t done = 0;
  // One read may return less than asked before the end of the file. Filling the buffer keeps both
  // files in step, so that equal counts mean equal positions.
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

// Whether the open file is still the one of the status taken before it was opened.
bool is_file_of(int fd, const struct stat& status, const Path& path) {
  struct stat now {};
  if (::fstat(fd, &now) != 0)
    fail(path);
  return S_ISREG(now.st_mode) && same_file(now, status);
}

bool same_file_contents(const Path& a, const struct stat& sa, const Path& b,
                        const struct stat& sb) {
  if (sa.st_size != sb.st_size)
    return false;
  tscommon::Fd fa = open_for_reading(a);
  tscommon::Fd fb = open_for_reading(b);
  if (!is_file_of(fa.get(), sa, a) || !is_file_of(fb.get(), sb, b))
    return false;
  // A small file needs a buffer of its size (one byte more shows its end): duplicates are mostly
  // small, and a full-sized buffer for each would cost more than reading them.
  constexpr std::size_t CHUNK = 256 * 1024;
  // For a file of 10 bytes the chunk is 11: the first round reads 10, less than the chunk, and the
  // comparison is over. An empty file gets a chunk of 1 and reads 0.
  const std::size_t chunk = std::min(CHUNK, static_cast<std::size_t>(sa.st_size) + 1);
  std::vector<char> ba(chunk);
  std::vector<char> bb(chunk);
  while (true) {
    const std::size_t na = read_full(fa.get(), ba.data(), chunk, a);
    const std::size_t nb = read_full(fb.get(), bb.data(), chunk, b);
    if (na != nb || std::memcmp(ba.data(), bb.data(), na) != 0)
      return false;
    // Only a short read proves the end, so a file of exactly 256 KiB takes a second round that
    // reads nothing.
    if (na < chunk)
      return true;
  }
}

struct stat status_of(const Path& path) {
  std::optional<struct stat> status = entry_status(path);
  // The name was just listed, so an entry gone by now is an error rather than a difference.
  if (!status)
    throw std::system_error(ENOENT, std::generic_category(), path.str());
  return *status;
}

std::string link_target(const Path& path) {
  std::vector<char> buffer(256);
  while (true) {
    const ssize_t n = ::readlink(path.str().c_str(), buffer.data(), buffer.size());
    if (n < 0)
      fail(path);
    // readlink cuts a long target without telling, so a completely filled buffer may hold only
    // part of it and is doubled for another try.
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

std::optional<struct stat> entry_status(const Path& path) {
  struct stat st {};
  if (::lstat(path.str().c_str(), &st) == 0)
    return st;
  if (errno == ENOENT || errno == ENOTDIR)
    return std::nullopt;
  fail(path);
}

void check_unchanged(File& file, const struct stat& now) {
  // The comparison below is exact, so this conversion to seconds must round just as the one behind
  // file.mtime() does.
  const double mtime =
      static_cast<double>(now.st_mtim.tv_sec) + static_cast<double>(now.st_mtim.tv_nsec) / 1e9;
  // A folder's recorded size sums its tree; its own time changes with its entries.
  const bool size_differs = S_ISREG(now.st_mode) && now.st_size != file.size();
  if (size_differs || mtime != file.mtime())
    throw ChangedSinceScanError(file.path().str());
}

bool same_file(const struct stat& a, const struct stat& b) {
  // File numbers are unique only within one device, so both must match.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool same_contents(const Path& a, const struct stat& sa, const Path& b, const struct stat& sb) {
  // Compares the kind of entry only; differing permissions do not matter.
  if ((sa.st_mode & S_IFMT) != (sb.st_mode & S_IFMT))
    return false;
  if (S_ISREG(sa.st_mode))
    return same_file_contents(a, sa, b, sb);
  if (S_ISLNK(sa.st_mode))
    return link_target(a) == link_target(b);
  if (!S_ISDIR(sa.st_mode))
    return false;
  const std::vector<std::string> names = sorted_names(a);
  if (names != sorted_names(b))
    return false;
  // Stops at the first difference. The children's statuses do not follow links, so a link inside
  // the tree is compared by its target and never descended into.
  return std::all_of(names.begin(), names.end(), [&](const std::string& name) {
    const Path child_a = a / Path(std::vector<std::string>{name});
    const Path child_b = b / Path(std::vector<std::string>{name});
    return same_contents(child_a, status_of(child_a), child_b, status_of(child_b));
  });
}

} // namespace core
