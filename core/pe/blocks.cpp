#include "core/pe/blocks.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace core::pe {
namespace {

// The pixel range [first, last) of block `index` of `count` along a side of `size` pixels: the
// blocks share the pixels as evenly as whole pixels allow, and a side shorter than the grid gives
// every block at least one pixel.
std::pair<std::size_t, std::size_t> block_span(std::size_t index, std::size_t count,
                                               std::size_t size) {
  const std::size_t first = index * size / count;
  const std::size_t last = std::max((index + 1) * size / count, first + 1);
  return {first, last};
}

} // namespace

Blocks getblocks(const RgbView& image, int block_count_per_side) {
  if (block_count_per_side < 1)
    throw std::invalid_argument("getblocks: the block count per side must be at least 1");
  if (image.width <= 0 || image.height <= 0)
    return {};
  const auto width = static_cast<std::size_t>(image.width);
  const auto height = static_cast<std::size_t>(image.height);
  if (image.stride < 3 * width || image.bytes.size() < image.stride * (height - 1) + 3 * width)
    throw std::invalid_argument("getblocks: the pixel buffer is smaller than the picture");

  const auto count = static_cast<std::size_t>(block_count_per_side);
  Blocks blocks;
  blocks.reserve(count * count);
  // Channel sums of the blocks of one grid row; 64 bits hold any picture's sums.
  std::vector<std::uint64_t> sums(3 * count);
  std::vector<std::pair<std::size_t, std::size_t>> columns(count);
  for (std::size_t x = 0; x < count; ++x)
    columns[x] = block_span(x, count, width);

  for (std::size_t y = 0; y < count; ++y) {
    const auto [top, bottom] = block_span(y, count, height);
    std::fill(sums.begin(), sums.end(), 0);
    for (std::size_t row = top; row < bottom; ++row) {
      const std::uint8_t* pixels = image.bytes.data() + row * image.stride;
      for (std::size_t x = 0; x < count; ++x) {
        std::uint64_t r = 0, g = 0, b = 0;
        for (std::size_t px = columns[x].first; px < columns[x].second; ++px) {
          r += pixels[3 * px];
          g += pixels[3 * px + 1];
          b += pixels[3 * px + 2];
        }
        sums[3 * x] += r;
        sums[3 * x + 1] += g;
        sums[3 * x + 2] += b;
      }
    }
    for (std::size_t x = 0; x < count; ++x) {
      const std::uint64_t area = (bottom - top) * (columns[x].second - columns[x].first);
      auto average = [&](std::uint64_t sum) {
        return static_cast<std::uint8_t>((sum + area / 2) / area);
      };
      blocks.push_back({average(sums[3 * x]), average(sums[3 * x + 1]), average(sums[3 * x + 2])});
    }
  }
  return blocks;
}

int avgdiff(std::span<const Color> first, std::span<const Color> second, int limit,
            int min_iterations) {
  if (first.size() != second.size())
    throw DifferentBlockCountError();
  if (first.empty())
    throw NoBlocksError();
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < first.size(); ++i) {
    const Color& a = first[i];
    const Color& b = second[i];
    sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    const auto compared = static_cast<std::int64_t>(i + 1);
    // Clearly different pictures are told apart within a few blocks; the answer only has to lie
    // above the limit.
    if (compared >= min_iterations && sum > std::int64_t{limit} * compared)
      return static_cast<int>(std::max<std::int64_t>(sum / compared, std::int64_t{limit} + 1));
  }
  return static_cast<int>(sum / static_cast<std::int64_t>(first.size()));
}

} // namespace core::pe
