// The result set of a large scan: 100,000 groups of 3 files (300,000 files) in 6,000 folders.
//
//   cmake --build build-rel --target results_bench && build-rel/bin/results_bench
//
// Times the filter of a typical text, the sort of the flat list by size, marking everything with
// the statistics line, and writing and reading the results file (read with a file factory that
// does not touch the disk). Each reports peak_B_per_file: how far its first call raised the
// process's peak resident memory above what it held before the call, per file, and
// retained_B_per_file what it kept (for the load: the new files and groups themselves, whose
// size dataset_B_per_file gives).
// results_B_per_file is what the Results object holds beside the files and groups (lookup, flat
// list) once filled. For the load, files_B_per_file is what the files themselves take (the
// factory's objects with their words, as heap in use), so that retained_B_per_file less it is
// what loading keeps beside them.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <malloc.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/results/results.h"
#include "core/results/results_file.h"
#include "core/results/sort_keys.h"

namespace {

constexpr int GROUP_COUNT = 100'000;
constexpr int GROUP_SIZE = 3;
constexpr int FILE_COUNT = GROUP_COUNT * GROUP_SIZE;

// Resident and peak resident memory in bytes, from /proc/self/status.
std::int64_t status_bytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    std::int64_t kilobytes = 0;
    if (key == field + ":" && status >> kilobytes)
      return kilobytes * 1024;
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

// Starts a new peak measurement: the peak becomes the current resident size.
void reset_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

class App : public core::ResultsOwner {
public:
  core::Results results{*this};
  core::SortKeyRules rules;

  tscommon::SortValue _get_dupe_sort_key(const core::FilePtr& dupe, const core::Group& group,
                                         std::string_view key, bool delta) override {
    return core::dupe_sort_key(results, dupe, group, key, delta, rules);
  }
  tscommon::SortValue _get_group_sort_key(const core::Group& group, std::string_view key) override {
    return core::group_sort_key(results, group, key, rules);
  }
};

struct Fixture {
  App app;
  std::string folder;
  std::string results_file;
  double results_bytes_per_file = 0;
  // The files and groups themselves.
  double dataset_bytes_per_file = 0;

  Fixture() {
    char templ[] = "/tmp/results_bench-XXXXXX";
    folder = ::mkdtemp(templ);
    results_file = folder + "/bench.fennikin";
    const std::int64_t empty = status_bytes("VmRSS");
    std::mt19937_64 random(42);
    const char* kinds[] = {"holiday", "work", "family", "misc", "archive", "phone"};
    std::vector<core::GroupPtr> groups;
    groups.reserve(GROUP_COUNT);
    for (int g = 0; g < GROUP_COUNT; ++g) {
      std::vector<core::FilePtr> files;
      for (int i = 0; i < GROUP_SIZE; ++i) {
        const auto n = g * GROUP_SIZE + i;
        const std::string dir = "/home/user/photos/" + std::to_string(2015 + random() % 10) + "/" +
                                kinds[random() % 6] + "_" + std::to_string(random() % 100);
        auto file = std::make_shared<core::File>(
            tscommon::Path(dir + "/IMG_" + std::to_string(n) + ".jpg"));
        file->set_stat(static_cast<std::int64_t>(100'000 + random() % 5'000'000), 1.6e9);
        file->words = core::WordList{"img", std::to_string(n), "jpg"};
        files.push_back(std::move(file));
      }
      auto group = std::make_shared<core::Group>();
      group->add_match({files[0], files[1], 100});
      group->add_match({files[0], files[2], 100});
      group->add_match({files[1], files[2], 100});
      groups.push_back(std::move(group));
    }
    const std::int64_t before = status_bytes("VmRSS");
    dataset_bytes_per_file = static_cast<double>(before - empty) / static_cast<double>(FILE_COUNT);
    app.results.set_groups(std::move(groups));
    app.results.dupes();
    results_bytes_per_file =
        static_cast<double>(status_bytes("VmRSS") - before) / static_cast<double>(FILE_COUNT);
  }
  ~Fixture() {
    ::unlink(results_file.c_str());
    ::rmdir(folder.c_str());
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Runs `op` timed in each iteration, with `prepare` untimed before it, and reports the first
// call's rise of the peak resident memory per file, and what it still held after the call.
template <class Prepare, class Op> void measure(benchmark::State& state, Prepare prepare, Op op) {
  double peak_per_file = -1;
  double retained_per_file = 0;
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    const bool first = peak_per_file < 0;
    std::int64_t before = 0;
    if (first) {
      reset_peak();
      before = status_bytes("VmRSS");
    }
    state.ResumeTiming();
    op();
    state.PauseTiming();
    if (first) {
      peak_per_file =
          static_cast<double>(status_bytes("VmHWM") - before) / static_cast<double>(FILE_COUNT);
      retained_per_file =
          static_cast<double>(status_bytes("VmRSS") - before) / static_cast<double>(FILE_COUNT);
    }
    state.ResumeTiming();
  }
  state.counters["files"] = FILE_COUNT;
  state.counters["peak_B_per_file"] = peak_per_file;
  state.counters["retained_B_per_file"] = retained_per_file;
  state.counters["results_B_per_file"] = fixture().results_bytes_per_file;
  state.counters["dataset_B_per_file"] = fixture().dataset_bytes_per_file;
}

void BM_ApplyFilter(benchmark::State& state) {
  core::Results& results = fixture().app.results;
  measure(
      state, [&] { results.apply_filter(""); }, [&] { results.apply_filter("holiday_1"); });
  state.counters["visible_groups"] = static_cast<double>(results.groups().size());
  results.apply_filter("");
}

void BM_SortDupesBySize(benchmark::State& state) {
  core::Results& results = fixture().app.results;
  bool ascending = false;
  measure(
      state, [&] { ascending = !ascending; }, [&] { results.sort_dupes("size", ascending); });
}

void BM_MarkAllAndStatLine(benchmark::State& state) {
  core::Results& results = fixture().app.results;
  std::string line;
  measure(
      state, [&] { results.mark_none(); },
      [&] {
        results.mark_all();
        line = results.stat_line();
      });
  benchmark::DoNotOptimize(line);
}

void BM_SaveToXml(benchmark::State& state) {
  Fixture& f = fixture();
  f.app.results.mark_none();
  f.app.results.mark_multiple(std::vector<core::FilePtr>(f.app.results.dupes().begin(),
                                                         f.app.results.dupes().begin() + 1000));
  measure(
      state, [] {}, [&] { core::save_to_xml(f.app.results, tscommon::Path(f.results_file)); });
}

void BM_LoadFromXml(benchmark::State& state) {
  Fixture& f = fixture();
  core::save_to_xml(f.app.results, tscommon::Path(f.results_file));
  App loaded;
  auto factory = [](std::string_view path) {
    auto file = std::make_shared<core::File>(tscommon::Path(path));
    file->set_stat(1000, 1.6e9);
    return file;
  };
  measure(
      state, [&] { loaded.results.set_groups({}); },
      [&] { core::load_from_xml(loaded.results, tscommon::Path(f.results_file), factory); });
  state.counters["groups"] = static_cast<double>(loaded.results.groups().size());

  // The same files made again with their words, without groups or results around them.
  std::vector<core::FilePtr> files;
  files.reserve(FILE_COUNT);
  const std::size_t in_use = ::mallinfo2().uordblks;
  for (const core::GroupPtr& group : loaded.results.groups()) {
    for (const core::FilePtr& file : *group) {
      core::FilePtr copy = factory(file->path().str());
      copy->words = file->words;
      files.push_back(std::move(copy));
    }
  }
  state.counters["files_B_per_file"] =
      static_cast<double>(::mallinfo2().uordblks - in_use) / static_cast<double>(files.size());
}

BENCHMARK(BM_ApplyFilter)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SortDupesBySize)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MarkAllAndStatLine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveToXml)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadFromXml)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
