#include "tscommon/atomic_file.h"

#include "tscommon/fd.h"
#include "tscommon/log.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tscommon {
namespace {

[[noreturn]] void fail(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

// Creates a new temporary file beside `target`. Made with mode 0666 so that the kernel applies the
// process's umask: reading the umask would mean changing it, which races with every other thread.
Fd create_beside(const std::string& target, std::string& temp) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = target + ".tmp" + std::to_string(random() % 1'000'000'000);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0)
      return Fd(fd);
    if (errno != EEXIST)
      fail(errno, target);
  }
  fail(EEXIST, target);
}

// Makes the rename itself durable: without it a crash can lose both the new file and the old one.
// The new file is in place by then, so a failure here is only worth a warning.
void sync_folder_of(const std::string& target) {
  const auto slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0 || ::fsync(fd.get()) != 0)
    log::warning("Could not flush the folder of '%s' to disk: %s", target.c_str(),
                 std::generic_category().message(errno).c_str());
}

} // namespace

void write_file_atomically(const Path& target, std::string_view contents) {
  const std::string target_text = target.str();
  std::string temp;
  Fd fd = create_beside(target_text, temp);
  auto abandon = [&](int error) {
    ::unlink(temp.c_str());
    fail(error, target_text);
  };
  // A file that is replaced keeps its access rights: a results file the user made private stays so.
  struct stat old;
  if (::stat(target_text.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
      ::fchmod(fd.get(), old.st_mode & 07777) != 0)
    abandon(errno);
  if (int error = write_all(fd.get(), contents))
    abandon(error);
  if (::fsync(fd.get()) != 0)
    abandon(errno);
  if (::close(fd.release()) != 0)
    abandon(errno);
  if (::rename(temp.c_str(), target_text.c_str()) != 0)
    abandon(errno);
  sync_folder_of(target_text);
}

} // namespace tscommon
