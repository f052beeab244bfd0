// The Picture mode's block routines: the block maker over decoded pictures of camera and web
// sizes, and the block comparer over every pair of a 1,000-picture chunk (what one comparison
// task does), with alike and unlike pictures.
//
//   cmake --build build-rel --target picture_blocks_bench && build-rel/bin/picture_blocks_bench

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/pe/block_matching.h"
#include "core/pe/blocks.h"

namespace {

std::vector<std::uint8_t> noise(std::size_t bytes) {
  std::mt19937 random(1);
  std::vector<std::uint8_t> out(bytes);
  for (auto& b : out)
    b = static_cast<std::uint8_t>(random());
  return out;
}

void BM_getblocks(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const auto bytes = noise(3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const core::pe::RgbView view{width, height, 3 * static_cast<std::size_t>(width), bytes};
  for (auto _ : state)
    benchmark::DoNotOptimize(core::pe::getblocks(view, core::pe::BLOCK_COUNT_PER_SIDE));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_getblocks)->Args({4000, 3000})->Args({640, 480})->Unit(benchmark::kMillisecond);

// Every pair of 1,000 pictures at the default threshold (limit 5). Unlike pictures stop after a
// few blocks; alike ones (`alike` = 1: every picture a copy of the first, give or take one per
// channel) are compared to the end.
void BM_avgdiff_chunk(benchmark::State& state) {
  const bool alike = state.range(0) == 1;
  std::mt19937 random(2);
  std::vector<core::pe::Blocks> pictures(1000, core::pe::Blocks(225));
  for (auto& blocks : pictures) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      auto channel = [&](int base) {
        return static_cast<std::uint8_t>(alike ? base + static_cast<int>(random() % 2)
                                               : static_cast<int>(random() % 256));
      };
      const int base = static_cast<int>(i % 200);
      blocks[i] = {channel(base), channel(base + 20), channel(base + 40)};
    }
  }
  for (auto _ : state) {
    int kept = 0;
    for (std::size_t a = 0; a < pictures.size(); ++a)
      for (std::size_t b = a + 1; b < pictures.size(); ++b)
        kept += core::pe::avgdiff(pictures[a], pictures[b], 5, core::pe::MIN_ITERATIONS) <= 5;
    benchmark::DoNotOptimize(kept);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000 * 999 / 2);
}
BENCHMARK(BM_avgdiff_chunk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
