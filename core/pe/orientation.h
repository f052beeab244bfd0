#pragma once

#include <cstdint>
#include <vector>

#include "core/pe/blocks.h"

namespace core::pe {

// A picture in 24-bit RGB that owns its pixels, rows packed (stride = 3 × width).
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;

  RgbView view() const { return {width, height, 3 * static_cast<std::size_t>(width), bytes}; }
};

// The picture turned upright as its EXIF orientation prescribes: 2 mirrors left to right, 3
// turns by 180°, 4 mirrors top to bottom, 5 transposes, 6 turns 90° clockwise, 7 transverses, 8
// turns 90° counter-clockwise; 5 to 8 exchange width and height. Any other orientation gives the
// picture unchanged. A view whose bytes cannot hold its rows is std::invalid_argument.
RgbImage orient(const RgbView& image, int orientation);

} // namespace core::pe
