// libFuzzer target for the JPEG frame-header reader: any bytes, read from memory and from an open
// file, must give the same answer, and never a crash or a read out of bounds.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <sys/mman.h>
#include <unistd.h>

#include "core/pe/jpeg_size.h"

namespace {

int memory_file() {
  static const int fd = ::memfd_create("jpeg-size-fuzz", MFD_CLOEXEC);
  return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto from_memory = core::pe::jpeg_frame_size(std::span(data, size));

  const int fd = memory_file();
  if (fd < 0 || ::ftruncate(fd, 0) != 0 ||
      ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
    std::abort();
  const auto from_file = core::pe::jpeg_frame_size(fd);

  if (from_memory != from_file)
    std::abort();
  return 0;
}
