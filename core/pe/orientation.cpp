/*
 * Copies a picture into a packed RGB buffer, sending each pixel to the place its EXIF orientation
 * gives it. The size check comes first, so the copying loop can index the source without further
 * checks.
 */
#include "core/pe/orientation.h"

#include <algorithm>
#include <stdexcept>

namespace core::pe {

RgbImage orient(const RgbView& image, int orientation) {
  const auto w = static_cast<std::size_t>(std::max(image.width, 0));
  const auto h = static_cast<std::size_t>(std::max(image.height, 0));
  // The last row needs only its pixels, not a full stride: two rows of width 3 with stride 12 take
  // 12 + 9 = 21 bytes. Testing for zero first keeps h - 1 from wrapping.
  if (w > 0 && h > 0 &&
      (image.stride < 3 * w || image.bytes.size() < image.stride * (h - 1) + 3 * w))
    throw std::invalid_argument("orient: the pixel buffer is smaller than the picture");
  const bool quarter = orientation >= 5 && orientation <= 8;
  RgbImage out;
  out.width = static_cast<int>(quarter ? h : w);
  out.height = static_cast<int>(quarter ? w : h);
  out.bytes.resize(3 * w * h);
  if (w == 0 || h == 0)
    return out;
  const std::size_t out_width = quarter ? h : w;
  // Where pixel (x, y) of the stored picture goes in the upright one.
  auto target = [&](std::size_t x, std::size_t y) -> std::pair<std::size_t, std::size_t> {
    // With w = 3, h = 2 and orientation 6, stored pixel (2, 1) goes to (0, 2).
    switch (orientation) {
    case 2:
      return {w - 1 - x, y};
    case 3:
      return {w - 1 - x, h - 1 - y};
    case 4:
      return {x, h - 1 - y};
    case 5:
      return {y, x};
    case 6:
      return {h - 1 - y, x};
    case 7:
      return {h - 1 - y, w - 1 - x};
    case 8:
      return {y, w - 1 - x};
    default:
      return {x, y};
    }
  };
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* row = image.bytes.data() + y * image.stride;
    for (std::size_t x = 0; x < w; ++x) {
      const auto [tx, ty] = target(x, y);
      std::copy_n(row + 3 * x, 3, out.bytes.data() + 3 * (ty * out_width + tx));
    }
  }
  return out;
}

} // namespace core::pe
