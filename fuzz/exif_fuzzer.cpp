// libFuzzer target for the EXIF reader: any bytes, read from memory and from an open file, must
// give the same answer, and never a crash or a read out of bounds.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <sys/mman.h>
#include <unistd.h>

#include "core/pe/exif.h"

namespace {

int memory_file() {
  static const int fd = ::memfd_create("exif-fuzz", MFD_CLOEXEC);
  return fd;
}

struct Outcome {
  bool failed = false;
  core::pe::ExifFields fields;
};

template <class Source> Outcome read(Source&& source) {
  Outcome outcome;
  try {
    outcome.fields = core::pe::get_fields(source);
  } catch (const core::pe::ExifError&) {
    outcome.failed = true;
  }
  return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Outcome from_memory = read(std::span(data, size));

  const int fd = memory_file();
  if (fd < 0 || ::ftruncate(fd, 0) != 0 ||
      ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
    std::abort();
  const Outcome from_file = read(fd);

  if (from_memory.failed != from_file.failed || from_memory.fields != from_file.fields)
    std::abort();
  return 0;
}
