/*
 * Writes a sibling file under a unique name, syncs and closes it, and only then renames it over
 * the target. Errors are thrown with the target's path as their text.
 */
#include "tscommon/atomic_file.h"

#include "tscommon/fd.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace tscommon {
namespace {

[[noreturn]] void fail(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

} // namespace

void write_file_atomically(const Path& target, std::string_view contents) {
  const std::string target_text = target.str();
  std::string temp = target_text + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0)
    fail(errno, target_text);
  // Takes the error as a value, because close and unlink may overwrite errno.
  auto abandon = [&](int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    fail(error, target_text);
  };
  // Keep the permissions a new file would get rather than mkstemp's 0600.
  mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, 0666 & ~mask) != 0)
    abandon(errno);
  if (int error = write_all(fd, contents))
    abandon(error);
  if (::fsync(fd) != 0)
    abandon(errno);
  // This branch does not use abandon, which would close the descriptor a second time.
  if (::close(fd) != 0) {
    int error = errno;
    ::unlink(temp.c_str());
    fail(error, target_text);
  }
  if (::rename(temp.c_str(), target_text.c_str()) != 0) {
    int error = errno;
    ::unlink(temp.c_str());
    fail(error, target_text);
  }
}

} // namespace tscommon
