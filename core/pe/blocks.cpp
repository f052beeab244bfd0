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
  return getblocks_reduced(image, block_count_per_side, 1, image.width, image.height);
}

Blocks getblocks_reduced(const RgbView& image, int block_count_per_side, int scale, int full_width,
                         int full_height) {
  if (block_count_per_side < 1 || scale < 1)
    throw std::invalid_argument("getblocks: the block count per side and the scale must be >= 1");
  if (image.width <= 0 || image.height <= 0 || full_width <= 0 || full_height <= 0)
    return {};
  const auto width = static_cast<std::size_t>(image.width);
  const auto height = static_cast<std::size_t>(image.height);
  const auto s = static_cast<std::size_t>(scale);
  if (image.stride < 3 * width || image.bytes.size() < image.stride * (height - 1) + 3 * width)
    throw std::invalid_argument("getblocks: the pixel buffer is smaller than the picture");
  const auto full_w = static_cast<std::size_t>(full_width);
  const auto full_h = static_cast<std::size_t>(full_height);
  if (width * s < full_w || height * s < full_h)
    throw std::invalid_argument("getblocks: the reduced picture does not cover the full one");

  const auto count = static_cast<std::size_t>(block_count_per_side);
  Blocks blocks;
  blocks.reserve(count * count);
  // Each pixel stands for a cell of s × s pixels of the full picture and counts with the part of
  // its cell that lies in the block's span. 64 bits hold any picture's weighted sums.
  std::vector<std::uint64_t> sums(3 * count);
  std::vector<std::pair<std::size_t, std::size_t>> columns(count);
  for (std::size_t x = 0; x < count; ++x)
    columns[x] = block_span(x, count, full_w);
  auto weight = [s](std::size_t pixel, std::pair<std::size_t, std::size_t> span) {
    return std::min(span.second, (pixel + 1) * s) - std::max(span.first, pixel * s);
  };

  for (std::size_t y = 0; y < count; ++y) {
    const auto rows = block_span(y, count, full_h);
    std::fill(sums.begin(), sums.end(), 0);
    for (std::size_t row = rows.first / s; row * s < rows.second; ++row) {
      const std::uint64_t row_weight = weight(row, rows);
      const std::uint8_t* pixels = image.bytes.data() + row * image.stride;
      for (std::size_t x = 0; x < count; ++x) {
        std::uint64_t r = 0, g = 0, b = 0;
        const auto span = columns[x];
        for (std::size_t px = span.first / s; px * s < span.second; ++px) {
          const std::uint64_t w = s == 1 ? 1 : weight(px, span);
          r += w * pixels[3 * px];
          g += w * pixels[3 * px + 1];
          b += w * pixels[3 * px + 2];
        }
        sums[3 * x] += row_weight * r;
        sums[3 * x + 1] += row_weight * g;
        sums[3 * x + 2] += row_weight * b;
      }
    }
    for (std::size_t x = 0; x < count; ++x) {
      const std::uint64_t area =
          (rows.second - rows.first) * (columns[x].second - columns[x].first);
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
