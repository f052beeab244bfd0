#include "core/pe/jpeg_size.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace core::pe {
namespace {

// A photo's headers before its first scan are a handful of segments, and a marker has at most a
// few fill bytes; anything longer is left to the decoder rather than walked byte by byte.
constexpr int MAX_SEGMENTS = 1024;
constexpr int MAX_FILL_BYTES = 64;
// The largest side the decoder accepts.
constexpr unsigned MAX_SIDE = 65500;
// The first page, which the EXIF reader reads too: enough for the headers of most photos. Later
// segments are reached by small reads at their offsets, which skip the thumbnails and colour
// profiles between them instead of copying them.
constexpr std::size_t FIRST_READ = 4096;

bool is_frame_marker(unsigned code) {
  return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// Baseline, extended and progressive frames with Huffman coding: what every decoder reads.
bool is_common_frame(unsigned code) {
  return code == 0xC0 || code == 0xC1 || code == 0xC2;
}

// `read_at(offset, out, length)` copies the bytes that exist from `offset` on and answers how many.
template <class ReadAt> std::optional<Dimensions> walk_markers(ReadAt&& read_at) {
  unsigned char b[6];
  auto read_exact = [&](std::uint64_t offset, std::size_t length) {
    return read_at(offset, b, length) == length;
  };
  if (!read_exact(0, 2) || b[0] != 0xFF || b[1] != 0xD8)
    return std::nullopt;
  std::uint64_t pos = 2;
  std::optional<Dimensions> frame;
  for (int segment = 0; segment < MAX_SEGMENTS; ++segment) {
    if (!read_exact(pos, 1) || b[0] != 0xFF)
      return std::nullopt;
    unsigned code = 0xFF;
    for (int fill = 0; code == 0xFF; ++fill) {
      if (fill > MAX_FILL_BYTES || !read_exact(++pos, 1))
        return std::nullopt;
      code = b[0];
    }
    ++pos;
    // Markers without a segment: restart intervals and TEM.
    if (code == 0x01 || (code >= 0xD0 && code <= 0xD7))
      continue;
    if (code == 0x00 || code == 0xD8 || code == 0xD9 || !read_exact(pos, 2))
      return std::nullopt;
    const unsigned length = (unsigned{b[0]} << 8) | b[1];
    if (length < 2)
      return std::nullopt;
    if (code == 0xDA)
      return frame;
    if (is_frame_marker(code)) {
      if (frame || !is_common_frame(code) || length < 8 || !read_exact(pos + 2, 6))
        return std::nullopt;
      const unsigned precision = b[0];
      const unsigned height = (unsigned{b[1]} << 8) | b[2];
      const unsigned width = (unsigned{b[3]} << 8) | b[4];
      const unsigned components = b[5];
      if (precision != 8 || width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE ||
          (components != 1 && components != 3 && components != 4) || length != 8 + 3 * components)
        return std::nullopt;
      frame = Dimensions{static_cast<int>(width), static_cast<int>(height)};
    }
    pos += length;
  }
  return std::nullopt;
}

std::size_t copy_from(std::span<const unsigned char> bytes, std::uint64_t offset,
                      unsigned char* out, std::size_t length) {
  if (offset >= bytes.size())
    return 0;
  const std::size_t n = std::min<std::uint64_t>(length, bytes.size() - offset);
  std::memcpy(out, bytes.data() + offset, n);
  return n;
}

std::size_t pread_some(int fd, std::uint64_t offset, unsigned char* out, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = ::pread(fd, out + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

} // namespace

std::optional<Dimensions> jpeg_frame_size(std::span<const unsigned char> bytes) {
  return walk_markers([bytes](std::uint64_t offset, unsigned char* out, std::size_t length) {
    return copy_from(bytes, offset, out, length);
  });
}

std::optional<Dimensions> jpeg_frame_size(int fd) {
  std::vector<unsigned char> first(FIRST_READ);
  first.resize(pread_some(fd, 0, first.data(), first.size()));
  const bool whole_file = first.size() < FIRST_READ;
  return walk_markers([&](std::uint64_t offset, unsigned char* out, std::size_t length) {
    if (whole_file || offset + length <= first.size())
      return copy_from(first, offset, out, length);
    return pread_some(fd, offset, out, length);
  });
}

} // namespace core::pe
