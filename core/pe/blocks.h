#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace core::pe {

// The average colour of one block of a picture.
struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

using Blocks = std::vector<Color>;

// An upright picture in 24-bit RGB: `height` rows of `stride` bytes, each row starting with
// `width` pixels of three bytes (red, green, blue). The bytes belong to the caller.
struct RgbView {
  int width = 0;
  int height = 0;
  std::size_t stride = 0;
  std::span<const std::uint8_t> bytes;
};

// The blocks of `image`: block_count_per_side² average colours of a grid of equal blocks covering
// the picture, row after row from the top left, so that block i of one picture faces block i of
// any other. A picture smaller than the grid repeats its pixels over several blocks. An empty
// picture gives no blocks. A view whose bytes cannot hold its rows, or a count below 1, is
// std::invalid_argument.
Blocks getblocks(const RgbView& image, int block_count_per_side);

// The blocks of a picture of full_width × full_height pixels, computed from `image`, the same
// picture reduced by `scale` (each of its pixels stands for scale × scale pixels of the full one,
// the last row and column possibly for fewer): what getblocks gives on the full picture when each
// cell of it is uniform. At scale 1 it is getblocks. A reduced picture too small to cover the full
// one, or a scale below 1, is std::invalid_argument.
Blocks getblocks_reduced(const RgbView& image, int block_count_per_side, int scale, int full_width,
                         int full_height);

// The two block lists differ in length.
class DifferentBlockCountError : public std::runtime_error {
public:
  DifferentBlockCountError() : std::runtime_error("DifferentBlockCountError") {}
};
// The two block lists are empty.
class NoBlocksError : public std::runtime_error {
public:
  NoBlocksError() : std::runtime_error("NoBlocksError") {}
};

// The average difference of the blocks of `first` and `second` taken pairwise: 0 for equal lists,
// up to 765 (the difference of two colours is the sum of the differences of their channels).
// Once `min_iterations` pairs have been compared and the running average exceeds `limit`, stops
// and answers a value above `limit`. Throws DifferentBlockCountError, NoBlocksError.
int avgdiff(std::span<const Color> first, std::span<const Color> second, int limit,
            int min_iterations);

} // namespace core::pe
