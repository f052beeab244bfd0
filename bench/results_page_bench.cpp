// The results page of the desktop application over 100,000 groups of 3 files (300,000 rows) on
// the offscreen platform, with the real page, table model, view and statistics line.
//
//   QT_QPA_PLATFORM=offscreen build-rel/bin/results_page_bench
//
// Times showing a new page, sorting by size through the table model (as a header click does),
// filtering through the search field and marking all through the page's action; each ends with
// the pending events handled and the table painted, as the user would see it. "Time" is the wall
// clock, "CPU" the whole process.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QObject>

#include "bench/support/results_host_stub.h"
#include "core/app/fennikin.h"
#include "core/gui/result_table.h"
#include "core/se/file.h"
#include "qt/preferences.h"
#include "qt/results_host.h"
#include "qt/results_model.h"
#include "qt/results_view.h"
#include "qt/results_window.h"
#include "qtlib/recent.h"
#include "qtlib/search_edit.h"
#include "tscommon/path.h"

namespace {

constexpr int GROUP_COUNT = 100'000;
constexpr std::size_t GROUP_SIZE = 3;

std::string temporary_folder(const char* name) {
  std::string templ = std::string("/tmp/") + name + "-XXXXXX";
  return ::mkdtemp(templ.data());
}

std::vector<core::GroupPtr> make_groups() {
  std::mt19937_64 random(42);
  const char* kinds[] = {"holiday", "work", "family", "misc", "archive", "phone"};
  std::vector<core::GroupPtr> groups;
  groups.reserve(GROUP_COUNT);
  for (int g = 0; g < GROUP_COUNT; ++g) {
    auto group = std::make_shared<core::Group>();
    std::vector<core::FilePtr> files;
    for (std::size_t f = 0; f < GROUP_SIZE; ++f) {
      const std::string folder =
          "/home/user/" + std::string(kinds[random() % 6]) + "/" + std::to_string(random() % 1000);
      auto file = std::make_shared<core::se::File>(tscommon::Path(
          folder + "/photo " + std::to_string(g) + "-" + std::to_string(f) + ".jpg"));
      file->set_stat(static_cast<std::int64_t>(random() % 10'000'000), 1.7e9);
      files.push_back(file);
    }
    for (std::size_t i = 0; i < GROUP_SIZE; ++i) {
      for (std::size_t j = i + 1; j < GROUP_SIZE; ++j)
        group->add_match({files[i], files[j], 100});
    }
    groups.push_back(group);
  }
  return groups;
}

// The coordinator with its result table over the synthetic groups. The table is made the way
// the application makes it, by a scan (of a folder with a single file), and then given the
// groups. A page binds to one result table for its life, so each new page takes a new table.
struct Fixture {
  core::FennikinView view;
  std::unique_ptr<core::Fennikin> app;
  fkqt::Preferences prefs;
  std::unique_ptr<ResultsHostStub> host;
  std::vector<core::GroupPtr> groups;
  std::unique_ptr<fkqt::ResultWindow> page;

  Fixture() {
    const tscommon::Path root(temporary_folder("results_page_bench"));
    app = std::make_unique<core::Fennikin>(view, root / tscommon::Path("appdata"));
    const tscommon::Path tree = root / tscommon::Path("tree");
    tree.makedirs();
    std::FILE* file = std::fopen((tree / tscommon::Path("only.txt")).str().c_str(), "w");
    std::fputs("alone", file);
    std::fclose(file);
    app->add_directory(tree.str());
    app->options()["size_threshold"] = 0;
    groups = make_groups();
    prefs.load();
    host = std::make_unique<ResultsHostStub>(*app, prefs);
  }

  void fresh_table() {
    page.reset();
    app->start_scanning();
    while (app->progress_window().job_running())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    app->progress_window().pulse();
    app->results().set_groups(groups);
    app->_results_changed();
  }

  void open_page() {
    page = std::make_unique<fkqt::ResultWindow>(*host);
    page->resize(1000, 700);
    page->show();
    painted();
  }

  // What the user sees once the events of the change are handled.
  void painted() {
    QCoreApplication::processEvents();
    page->resultsView().viewport()->repaint();
  }
};

// Made on first use and destroyed before the Qt application, whose timers its windows use.
std::unique_ptr<Fixture> instance;

Fixture& fixture() {
  if (!instance)
    instance = std::make_unique<Fixture>();
  return *instance;
}

void BM_ShowPage(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    f.fresh_table();
    state.ResumeTiming();
    f.open_page();
  }
  state.counters["rows"] = f.page->resultsModel().rowCount();
}

void BM_SortBySize(benchmark::State& state) {
  Fixture& f = fixture();
  fkqt::ResultsModel& model = f.page->resultsModel();
  const int size_column =
      static_cast<int>(model.resultTable().columns().column_by_name("size").logical_index);
  bool ascending = false;
  for (auto _ : state) {
    model.sort(size_column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    f.painted();
    ascending = !ascending;
  }
}

void BM_Filter(benchmark::State& state) {
  Fixture& f = fixture();
  qtlib::SearchEdit& search = f.page->searchField();
  const auto press_return = [&] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(&search, &press);
  };
  for (auto _ : state) {
    search.setText(QStringLiteral("holiday"));
    press_return();
    f.painted();
    state.PauseTiming();
    state.counters["rows"] = f.page->resultsModel().rowCount();
    search.setText(QString());
    press_return();
    f.painted();
    state.ResumeTiming();
  }
}

void BM_MarkAll(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    f.page->actionMarkAll->trigger();
    f.painted();
    state.PauseTiming();
    state.counters["marked"] = static_cast<double>(f.app->results().mark_count());
    f.page->actionMarkNone->trigger();
    f.painted();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_ShowPage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_SortBySize)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_MarkAll)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  // Settings of its own, so that the user's preferences neither shape nor receive the run.
  setenv("XDG_CONFIG_HOME", temporary_folder("results_page_bench_config").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qapp(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  instance.reset();
  return 0;
}
