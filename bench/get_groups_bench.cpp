// Grouping a large scan's matches: 1,000,000 matches over 300,000 files in clusters of 2 to 8
// that mostly match among themselves, plus weaker matches across clusters.
//
//   cmake --build build-rel --target get_groups_bench && build-rel/bin/get_groups_bench
//
// Besides the mean time it reports the first call's time (first_call_ms: a scan groups once, on
// memory the process has not touched yet), the process's peak resident memory (peak_rss_MB), how
// far the first grouping raised it above what the files and matches already held (peak_delta_MB),
// and how much the returned groups hold (groups_rss_MB).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "core/grouping/get_groups.h"

namespace {

constexpr int FILE_COUNT = 300'000;
constexpr size_t MATCH_COUNT = 1'000'000;

struct Dataset {
  std::vector<core::FilePtr> files;
  std::vector<core::Match> matches;
};

const Dataset& dataset() {
  static const Dataset data = [] {
    Dataset d;
    std::mt19937_64 random(42);
    std::vector<std::pair<int, int>> clusters; // first file, size
    d.files.reserve(FILE_COUNT);
    while (static_cast<int>(d.files.size()) < FILE_COUNT) {
      const int first = static_cast<int>(d.files.size());
      const int size = std::min(2 + static_cast<int>(random() % 7), FILE_COUNT - first);
      for (int i = 0; i < size; ++i) {
        d.files.push_back(std::make_shared<core::File>(
            tscommon::Path("/home/user/photos/album" + std::to_string(clusters.size()) + "/IMG_" +
                           std::to_string(first + i) + ".jpg")));
      }
      clusters.emplace_back(first, size);
    }
    d.matches.reserve(MATCH_COUNT);
    // Most pairs within a cluster match, strongly.
    for (auto [first, size] : clusters) {
      for (int a = first; a < first + size; ++a) {
        for (int b = a + 1; b < first + size; ++b) {
          if (random() % 10 != 0 && d.matches.size() < MATCH_COUNT)
            d.matches.push_back({d.files[static_cast<size_t>(a)], d.files[static_cast<size_t>(b)],
                                 75 + static_cast<int>(random() % 26)});
        }
      }
    }
    // The rest are weaker matches across clusters.
    while (d.matches.size() < MATCH_COUNT) {
      const auto a = random() % FILE_COUNT;
      const auto b = random() % FILE_COUNT;
      if (a != b)
        d.matches.push_back({d.files[static_cast<size_t>(a)], d.files[static_cast<size_t>(b)],
                             50 + static_cast<int>(random() % 46)});
    }
    // Matchers produce matches in no particular percentage order.
    std::shuffle(d.matches.begin(), d.matches.end(), random);
    return d;
  }();
  return data;
}

double resident_mb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1048576.0;
}

double peak_resident_mb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

void BM_GetGroups(benchmark::State& state) {
  const Dataset& data = dataset();
  size_t group_count = 0;
  double peak_delta = -1;
  double groups_rss = -1;
  double first_call_ms = -1;
  for (auto _ : state) {
    state.PauseTiming();
    auto matches = data.matches;
    const double before = resident_mb();
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    auto groups = core::get_groups(matches);
    const auto stop = std::chrono::steady_clock::now();

    state.PauseTiming();
    if (first_call_ms < 0)
      first_call_ms = std::chrono::duration<double, std::milli>(stop - start).count();
    group_count = groups.size();
    if (peak_delta < 0) {
      peak_delta = peak_resident_mb() - before;
      groups_rss = resident_mb() - before;
    }
    groups.clear();
    matches.clear();
    matches.shrink_to_fit();
    state.ResumeTiming();
  }
  state.counters["files"] = static_cast<double>(data.files.size());
  state.counters["matches"] = static_cast<double>(data.matches.size());
  state.counters["groups"] = static_cast<double>(group_count);
  state.counters["peak_rss_MB"] = peak_resident_mb();
  state.counters["peak_delta_MB"] = peak_delta;
  state.counters["groups_rss_MB"] = groups_rss;
  state.counters["first_call_ms"] = first_call_ms;
}

BENCHMARK(BM_GetGroups)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
