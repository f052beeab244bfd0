// The file walk of a scan against `find` reading the same sizes and times, on the tree that
// gen_tree.py makes (FENNIKIN_BENCH_TREE, /tmp/fennikin-bench-tree by default). collect_bench.sh
// generates the tree, runs both with repetitions and compares the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

#include "core/selection/directories.h"
#include "core/selection/exclude_list.h"

extern char** environ;

namespace {

double cpu_ms(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// On a shared machine wall time mostly measures the other processes; the CPU time each side
// spends (find's taken from its own resource usage) compares the work itself.
void report_cpu(benchmark::State& state, double total_ms) {
  state.counters["cpu_ms"] = benchmark::Counter(total_ms, benchmark::Counter::kAvgIterations);
}

std::string tree() {
  const char* path = std::getenv("FENNIKIN_BENCH_TREE");
  return path ? path : "/tmp/fennikin-bench-tree";
}

void BM_CollectTree(benchmark::State& state) {
  core::ExcludeDict exclude_list;
  exclude_list.restore_defaults();
  std::vector<std::shared_ptr<core::File>> files;
  double total_cpu = 0;
  for (auto _ : state) {
    rusage before{}, after{};
    ::getrusage(RUSAGE_THREAD, &before);
    core::Directories directories(&exclude_list);
    directories.add_path(tree());
    std::int64_t total_size = 0;
    double latest = 0;
    directories.get_files([&](std::shared_ptr<core::File> file) {
      total_size += file->size();
      latest = std::max(latest, file->mtime());
      files.push_back(std::move(file));
      return true;
    });
    benchmark::DoNotOptimize(total_size);
    benchmark::DoNotOptimize(latest);
    ::getrusage(RUSAGE_THREAD, &after);
    total_cpu += cpu_ms(after) - cpu_ms(before);
    state.counters["files"] = static_cast<double>(files.size());
    // Freeing the files is the scan's business, not the walk's.
    state.PauseTiming();
    files.clear();
    state.ResumeTiming();
  }
  report_cpu(state, total_cpu);
}
BENCHMARK(BM_CollectTree)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindTree(benchmark::State& state) {
  const std::string root = tree();
  std::vector<const char*> argv = {"find",    root.c_str(), "-type", "f",
                                   "-printf", "%s %T@\n",   nullptr};
  double total_cpu = 0;
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int error =
        posix_spawnp(&pid, "find", &actions, nullptr, const_cast<char**>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (error != 0 || ::wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      state.SkipWithError("find failed");
      break;
    }
    total_cpu += cpu_ms(usage);
  }
  report_cpu(state, total_cpu);
}
BENCHMARK(BM_FindTree)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
