/*
 * Settles where the report goes and later writes it there. Output::file sorts a name into one of
 * three kinds and makes the checks that need no writing; it keeps just a descriptor or a path, and
 * write branches on the kind. Problems found while choosing are thrown as UsageError, problems
 * while writing as std::runtime_error. Writing to a descriptor also closes it, so such an Output
 * can be written only once. occupy_closed_standard_descriptors has to run before other files are
 * opened, while the low descriptor numbers are still free.
 */
#include "cli/output.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "cli/escape.h"
#include "cli/options.h"
#include "tscommon/atomic_file.h"
#include "tscommon/fd.h"
#include "tscommon/translation.h"
#include "tscommon/util.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

std::string reason(int error) {
  return std::generic_category().message(error);
}

// The error number arrives by value, so the calls made to build the message cannot change it.
[[noreturn]] void refuse(std::string_view format, const std::string& name, int error) {
  throw UsageError(
      tscommon::fill_format(tscommon::tr(format), {terminal_text(name), reason(error)}));
}

// The descriptor that `name` stands for when it names one of this process's own.
std::optional<int> own_descriptor(const std::string& name) {
  if (name == "/dev/stdout")
    return 1;
  if (name == "/dev/stderr")
    return 2;
  for (std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!name.starts_with(prefix))
      continue;
    std::optional<std::int64_t> number =
        tscommon::parse_whole_number(std::string_view(name).substr(prefix.size()));
    // "/dev/fd/3" gives 3. When the rest does not parse or does not fit a descriptor, the name is
    // handled as an ordinary path.
    if (number && *number >= 0 && *number <= INT32_MAX)
      return static_cast<int>(*number);
  }
  return std::nullopt;
}

void write_descriptor(int fd, std::string_view report, const std::string& name) {
  if (int error = tscommon::write_all(fd, report))
    throw std::runtime_error(tscommon::fill_format(tscommon::tr("cannot write to {}: {}"),
                                                   {terminal_text(name), reason(error)}));
}

} // namespace

Output Output::standard_output() {
  Output output(Kind::descriptor, "standard output");
  output.descriptor_ = STDOUT_FILENO;
  return output;
}

Output Output::file(const std::string& name) {
  if (name.empty())
    throw UsageError(tscommon::tr("--output needs a file name"));
  if (std::optional<int> fd = own_descriptor(name)) {
    // This asks only whether the descriptor is open; its access mode is not looked at.
    if (::fcntl(*fd, F_GETFL) < 0)
      refuse("--output '{}': {}", name, errno);
    Output output(Kind::descriptor, name);
    output.descriptor_ = *fd;
    return output;
  }
  // stat follows links, so a link to a FIFO is treated as the FIFO. ENOENT is no error here, since
  // a new report has no file yet.
  struct stat st;
  if (::stat(name.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode))
      refuse("--output '{}': {}", name, EISDIR);
    if (!S_ISREG(st.st_mode)) {
      // Tested without opening, because opening a FIFO for writing waits for a reader.
      if (::access(name.c_str(), W_OK) != 0)
        refuse("--output '{}': {}", name, errno);
      return Output(Kind::write_through, name);
    }
  } else if (errno != ENOENT) {
    refuse("--output '{}': {}", name, errno);
  }
  // Replaced through a temporary file beside it: its folder must take new files. A symbolic link
  // to a report stays a link; the file it points to is replaced.
  std::error_code error;
  // Without this a bare "report.txt" would have an empty parent path and the folder checks below
  // would fail.
  fs::path target = fs::absolute(fs::path(name), error);
  if (fs::is_symlink(target, error))
    target = fs::weakly_canonical(target, error);
  const fs::path folder = target.parent_path();
  struct stat folder_st;
  if (::stat(folder.c_str(), &folder_st) != 0)
    refuse("--output '{}': {}", name, errno);
  if (!S_ISDIR(folder_st.st_mode))
    refuse("--output '{}': {}", name, ENOTDIR);
  // Making and renaming entries needs write and search permission on the folder. The old file's
  // own permissions do not matter, as it is replaced and not written into.
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    refuse("--output '{}': {}", name, errno);
  Output output(Kind::replace, target.string());
  struct stat target_st;
  if (::stat(output.name_.c_str(), &target_st) == 0)
    output.replaced_ = core::FileIdentity{target_st.st_dev, target_st.st_ino};
  return output;
}

void Output::write(std::string_view report) const {
  switch (kind_) {
  case Kind::descriptor:
    write_descriptor(descriptor_, report, name_);
    // The final close tells of a failure that a network file system kept until then.
    if (::close(descriptor_) != 0)
      throw std::runtime_error(tscommon::fill_format(tscommon::tr("cannot write to {}: {}"),
                                                     {terminal_text(name_), reason(errno)}));
    return;
  case Kind::write_through: {
    // Without O_CREAT, a device or FIFO that vanished during the scan is an error and not a new
    // regular file.
    tscommon::Fd fd(::open(name_.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.get() < 0)
      throw std::runtime_error(tscommon::fill_format(tscommon::tr("cannot write to {}: {}"),
                                                     {terminal_text(name_), reason(errno)}));
    write_descriptor(fd.get(), report, name_);
    // Closed by hand to see the result; release keeps the destructor from closing the number
    // again.
    if (::close(fd.release()) != 0)
      throw std::runtime_error(tscommon::fill_format(tscommon::tr("cannot write to {}: {}"),
                                                     {terminal_text(name_), reason(errno)}));
    return;
  }
  case Kind::replace:
    tscommon::write_file_atomically(tscommon::Path(name_), report);
    return;
  }
}

void occupy_closed_standard_descriptors() {
  // Ascending order matters: with 0 and 1 both closed, 0 is filled first, so the next open answers
  // 1.
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
      continue;
    // open answers the lowest free descriptor, which is this one.
    const int flags = fd == STDERR_FILENO ? O_WRONLY : O_RDONLY;
    if (::open("/dev/null", flags) != fd)
      return;
  }
}

} // namespace cli
