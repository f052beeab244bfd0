#include "core/actions/link.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "core/actions/action_errors.h"
#include "tscommon/fd.h"
#include "tscommon/translation.h"

namespace core {
namespace {

using tscommon::Path;

[[noreturn]] void fail(const Path& path, int error = errno) {
  throw std::system_error(error, std::generic_category(), path.str());
}

std::string random_suffix() {
  static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 engine{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(LETTERS) - 2);
  std::string suffix(10, 'x');
  for (char& c : suffix)
    c = LETTERS[pick(engine)];
  return suffix;
}

// The request for one range of the destination against the same range of the source: the
// header with its one destination record right behind it, as the ioctl reads it.
class DedupeRequest {
public:
  file_dedupe_range& range() { return *reinterpret_cast<file_dedupe_range*>(bytes_.data()); }
  file_dedupe_range_info& info() { return range().info[0]; }

private:
  alignas(file_dedupe_range) std::array<unsigned char, sizeof(file_dedupe_range) +
                                                           sizeof(file_dedupe_range_info)> bytes_{};
};

// One FIDEDUPERANGE call from `offset`; the ioctl's own result, with `request` filled.
int dedupe(int source, int dest, std::uint64_t offset, std::uint64_t length,
           DedupeRequest& request) {
  request = {};
  request.range().src_offset = offset;
  request.range().src_length = length;
  request.range().dest_count = 1;
  request.info().dest_fd = dest;
  request.info().dest_offset = offset;
  return ::ioctl(source, FIDEDUPERANGE, &request.range());
}

} // namespace

Path make_temporary_link(const Path& target, const Path& folder, bool hard) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const Path candidate = folder / Path(".fennikin-link-" + random_suffix());
    const int result = hard ? ::link(target.str().c_str(), candidate.str().c_str())
                            : ::symlink(target.str().c_str(), candidate.str().c_str());
    if (result == 0)
      return candidate;
    if (errno != EEXIST)
      fail(hard ? target : folder);
  }
  fail(folder, EEXIST);
}

void exchange_entries(const Path& a, const Path& b) {
  if (::renameat2(AT_FDCWD, a.str().c_str(), AT_FDCWD, b.str().c_str(), RENAME_EXCHANGE) != 0)
    fail(a);
}

void rename_noreplace(const Path& source, const Path& dest) {
  if (::renameat2(AT_FDCWD, source.str().c_str(), AT_FDCWD, dest.str().c_str(), RENAME_NOREPLACE) !=
      0)
    fail(dest);
}

std::optional<std::string> clone_unsupported_reason(const Path& path) {
  tscommon::Fd fd(::open(path.str().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0)
    return std::string(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
    return tscommon::tr("only regular files can share their blocks");
  // An empty range asks the file system whether it takes the request at all, and changes nothing.
  DedupeRequest request;
  if (dedupe(fd.get(), fd.get(), 0, 0, request) != 0) {
    if (errno == EOPNOTSUPP || errno == ENOTTY || errno == EINVAL || errno == EXDEV)
      return tscommon::tr("the file system of this file cannot share blocks between files");
    return std::string(std::strerror(errno));
  }
  return std::nullopt;
}

void clone_from_reference(const Path& dupe, const Path& reference) {
  tscommon::Fd source(::open(reference.str().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (source.get() < 0)
    fail(reference);
  // The kernel takes a destination opened for reading when the caller owns it; otherwise it
  // needs it opened for writing, which changes nothing by itself.
  tscommon::Fd dest(::open(dupe.str().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (dest.get() < 0)
    fail(dupe);
  struct stat ss {};
  struct stat ds {};
  if (::fstat(source.get(), &ss) != 0)
    fail(reference);
  if (::fstat(dest.get(), &ds) != 0)
    fail(dupe);
  if (!S_ISREG(ss.st_mode) || !S_ISREG(ds.st_mode))
    fail(dupe, EINVAL);
  if (ss.st_size != ds.st_size)
    throw ContentsDifferError(dupe.str());
  const auto size = static_cast<std::uint64_t>(ss.st_size);
  bool reopened = false;
  std::uint64_t offset = 0;
  while (offset < size) {
    DedupeRequest request;
    if (dedupe(source.get(), dest.get(), offset, size - offset, request) != 0)
      fail(dupe);
    if (request.info().status == -EPERM && !reopened) {
      dest = tscommon::Fd(::open(dupe.str().c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
      if (dest.get() < 0)
        fail(dupe);
      reopened = true;
      continue;
    }
    if (request.info().status == FILE_DEDUPE_RANGE_DIFFERS)
      throw ContentsDifferError(dupe.str());
    if (request.info().status < 0)
      fail(dupe, -request.info().status);
    // The kernel shares at most a bounded range per call and may stop short of the end.
    if (request.info().bytes_deduped == 0)
      fail(dupe, EINVAL);
    offset += request.info().bytes_deduped;
  }
}

} // namespace core
