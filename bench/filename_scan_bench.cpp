// A whole Filename scan (word weighting on) over the names that bench/gen_names.py writes, each
// made an empty file in a temporary folder so that the scanner's checks on disk are real.
//
//   python3 bench/gen_names.py                       # bench/data/names.txt, 100,000 names
//   build-rel/bin/filename_scan_bench [names file]   # or FENNIKIN_BENCH_NAMES=...
//
// Besides the scan, the parts of name matching are timed alone (word extraction, indexing,
// comparison) to show what dominates. peak_rss_MB is the process's peak resident size so far
// (getrusage), so run the scan first or alone (--benchmark_filter=FilenameScan) to read its peak.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "core/matching/word_matching.h"
#include "core/matching/words.h"
#include "core/se/file.h"
#include "core/se/scanner_se.h"
#include "tscommon/util.h"

namespace {

namespace fs = std::filesystem;

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

double current_rss_mb() {
  long pages_total = 0, pages_resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages_total, &pages_resident) != 2)
      pages_resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(pages_resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

// The names and the folder that holds them as empty files, made once for every benchmark.
class Dataset {
public:
  static void open(const fs::path& names_file) {
    instance_ = std::make_unique<Dataset>(names_file);
  }
  static Dataset& get() { return *instance_; }
  static void close() { instance_.reset(); }

  explicit Dataset(const fs::path& names_file) {
    std::ifstream in(names_file);
    if (!in)
      throw std::runtime_error("cannot read " + names_file.string() +
                               " (make it with: python3 bench/gen_names.py)");
    std::string templ = (fs::temp_directory_path() / "filename_scan_bench.XXXXXX").string();
    if (!mkdtemp(templ.data()))
      throw std::runtime_error("cannot create a temporary folder");
    folder_ = templ;
    for (std::string name; std::getline(in, name);) {
      if (name.empty())
        continue;
      std::ofstream(folder_ / name);
      names_.push_back(std::move(name));
    }
  }
  ~Dataset() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  size_t size() const { return names_.size(); }

  // Fresh file objects, as a folder walk would give them, so that no scan inherits another's words.
  std::vector<core::FilePtr> make_files() const {
    std::vector<core::FilePtr> files;
    files.reserve(names_.size());
    const tscommon::Path folder(folder_.string());
    for (const std::string& name : names_)
      files.push_back(std::make_shared<core::se::File>(folder / tscommon::Path(name)));
    return files;
  }

private:
  static inline std::unique_ptr<Dataset> instance_;
  fs::path folder_;
  std::vector<std::string> names_;
};

// Words as the Filename scan sets them: those of the name without its extension.
void set_words(const std::vector<core::FilePtr>& files) {
  for (const core::FilePtr& file : files)
    file->words = core::getwords(tscommon::rem_file_ext(file->name()));
}

void FilenameScan(benchmark::State& state) {
  const Dataset& data = Dataset::get();
  const double rss_before = current_rss_mb();
  size_t groups = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<core::FilePtr> files = data.make_files();
    core::se::ScannerSE scanner;
    scanner.scan_type = core::ScanType::Filename;
    scanner.word_weighting = true;
    state.ResumeTiming();
    groups = scanner.get_dupe_groups(files, nullptr, tscommon::nulljob()).size();
  }
  state.counters["files"] = static_cast<double>(data.size());
  state.counters["groups"] = static_cast<double>(groups);
  state.counters["rss_before_MB"] = rss_before;
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(FilenameScan)->Unit(benchmark::kMillisecond)->Iterations(3);

void Getwords(benchmark::State& state) {
  const std::vector<core::FilePtr> files = Dataset::get().make_files();
  for (auto _ : state)
    set_words(files);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(files.size()));
}
BENCHMARK(Getwords)->Unit(benchmark::kMillisecond);

void IndexAndReduce(benchmark::State& state) {
  const std::vector<core::FilePtr> files = Dataset::get().make_files();
  set_words(files);
  size_t keys = 0;
  for (auto _ : state) {
    core::WordIndex index = core::build_word_dict(files);
    core::reduce_common_words(index, core::COMMON_WORD_THRESHOLD);
    keys = index.size();
  }
  state.counters["keys_after_reduction"] = static_cast<double>(keys);
}
BENCHMARK(IndexAndReduce)->Unit(benchmark::kMillisecond);

void Getmatches(benchmark::State& state) {
  const std::vector<core::FilePtr> files = Dataset::get().make_files();
  set_words(files);
  size_t matches = 0;
  for (auto _ : state)
    matches = core::getmatches(files, 80, false, /*weight_words=*/true).size();
  state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(Getmatches)->Unit(benchmark::kMillisecond);

fs::path names_file(int argc, char** argv) {
  if (argc > 1)
    return argv[1];
  if (const char* env = std::getenv("FENNIKIN_BENCH_NAMES"))
    return env;
  if (fs::exists("bench/data/names.txt"))
    return "bench/data/names.txt";
  return fs::path(__FILE__).parent_path() / "data" / "names.txt";
}

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  try {
    Dataset::open(names_file(argc, argv));
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Dataset::close();
  return 0;
}
