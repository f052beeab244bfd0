#include "core/pe/file_compare.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "tscommon/fd.h"

namespace core::pe {
namespace {

// Small enough to stay out of the allocator's mapped blocks, which threads would otherwise map
// and unmap by the hundred.
constexpr std::size_t CHUNK = 64 * 1024;

// Fills `out` as far as the file goes; -1 when reading fails.
ssize_t read_full(int fd, unsigned char* out, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = ::read(fd, out + done, length - done);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return -1;
    if (got == 0)
      break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

} // namespace

bool same_file_contents(const std::string& first, const std::string& second) {
  const tscommon::Fd a(::open(first.c_str(), O_RDONLY | O_CLOEXEC));
  const tscommon::Fd b(::open(second.c_str(), O_RDONLY | O_CLOEXEC));
  if (a.get() < 0 || b.get() < 0)
    return false;
  const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(2 * CHUNK);
  unsigned char* const left = buffer.get();
  unsigned char* const right = buffer.get() + CHUNK;
  for (;;) {
    const ssize_t got_a = read_full(a.get(), left, CHUNK);
    const ssize_t got_b = read_full(b.get(), right, CHUNK);
    if (got_a < 0 || got_b < 0 || got_a != got_b)
      return false;
    if (std::memcmp(left, right, static_cast<std::size_t>(got_a)) != 0)
      return false;
    if (static_cast<std::size_t>(got_a) < CHUNK)
      return true;
  }
}

} // namespace core::pe
