// The result table over a large scan: 100,000 groups of 3 files (300,000 rows) in 6,000 folders,
// with the coordinator, its details panel and statistics line connected as in the application.
//
//   cmake --build build-rel --target result_table_bench && build-rel/bin/result_table_bench
//
// Times a refresh after the results changed, a sort by size (descending), a filter of a typical
// text and a change of the selected row. The view reads the 40 rows a window shows after each
// refresh, as the real one does; the other rows are never formatted.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/app/fennikin.h"
#include "core/gui/result_table.h"
#include "core/gui/result_table_layout.h"
#include "core/se/file.h"

namespace {

constexpr int GROUP_COUNT = 100'000;
constexpr int GROUP_SIZE = 3;
constexpr std::size_t VISIBLE_ROWS = 40;

class WindowView : public tscommon::gui::GUITableView {
public:
  explicit WindowView(core::gui::ResultTable& table) : table_(&table) {}
  void refresh() override {
    for (std::size_t i = 0; i < VISIBLE_ROWS && i < table_->size(); ++i) {
      for (const char* column : {"name", "folder_path", "size", "percentage"})
        benchmark::DoNotOptimize(table_->get_row_value(i, column));
    }
  }

private:
  core::gui::ResultTable* table_;
};

struct Fixture {
  core::FennikinView view;
  std::unique_ptr<core::Fennikin> app;
  std::unique_ptr<core::gui::ResultTable> table;
  std::unique_ptr<WindowView> window;

  Fixture() {
    char templ[] = "/tmp/result_table_bench-XXXXXX";
    app = std::make_unique<core::Fennikin>(view, tscommon::Path(::mkdtemp(templ)));
    std::mt19937_64 random(42);
    const char* kinds[] = {"holiday", "work", "family", "misc", "archive", "phone"};
    std::vector<core::GroupPtr> groups;
    groups.reserve(GROUP_COUNT);
    for (int g = 0; g < GROUP_COUNT; ++g) {
      auto group = std::make_shared<core::Group>();
      std::vector<core::FilePtr> files;
      for (int f = 0; f < GROUP_SIZE; ++f) {
        const std::string folder = "/home/user/" + std::string(kinds[random() % 6]) + "/" +
                                   std::to_string(random() % 1000);
        auto file = std::make_shared<core::se::File>(tscommon::Path(
            folder + "/photo " + std::to_string(g) + "-" + std::to_string(f) + ".jpg"));
        file->set_stat(static_cast<std::int64_t>(random() % 10'000'000), 1.7e9);
        files.push_back(file);
      }
      for (int i = 0; i < GROUP_SIZE; ++i) {
        for (int j = i + 1; j < GROUP_SIZE; ++j)
          group->add_match(
              {files[static_cast<std::size_t>(i)], files[static_cast<std::size_t>(j)], 100});
      }
      groups.push_back(group);
    }
    app->results().set_groups(std::move(groups));
    table = std::make_unique<core::gui::ResultTable>(
        *app, core::gui::result_table_layout(core::AppMode::Standard));
    table->connect();
    window = std::make_unique<WindowView>(*table);
    table->set_view(window.get());
  }
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void BM_Refresh(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state)
    f.app->_results_changed();
  state.counters["rows"] = static_cast<double>(f.table->size());
}

void BM_SortBySize(benchmark::State& state) {
  Fixture& f = fixture();
  bool ascending = false;
  for (auto _ : state) {
    f.table->sort("size", ascending);
    ascending = !ascending;
  }
}

void BM_Filter(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state)
    f.app->apply_filter("holiday");
  state.counters["rows"] = static_cast<double>(f.table->size());
  f.app->apply_filter("");
}

void BM_SelectionChange(benchmark::State& state) {
  Fixture& f = fixture();
  std::size_t row = 1;
  for (auto _ : state) {
    f.table->select(row);
    row = (row + 3) % f.table->size();
  }
}

BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SortBySize)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SelectionChange)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace

BENCHMARK_MAIN();
