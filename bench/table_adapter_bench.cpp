// A 300,000-row table in a QTableView through the Qt table adapter, on the offscreen platform:
// resetting the view, scrolling to the end, and sorting by a column, each followed by a paint of
// the view as the user would see it.
//
//   cmake --build build-rel --target table_adapter_bench && build-rel/bin/table_adapter_bench
//
// The rows are like the result table's: a file name, its folder, a size and a modification time,
// formatted only when a cell is painted. One row is selected, as after a scan.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QScrollBar>
#include <QTableView>

#include "qtlib/table.h"
#include "tscommon/gui/columns.h"
#include "tscommon/gui/gui_table.h"
#include "tscommon/gui/row.h"

namespace {

constexpr int ROW_COUNT = 300'000;

struct FileRecord {
  std::string name;
  std::string folder;
  std::int64_t size;
  std::int64_t mtime;
};

class FileRow : public tscommon::gui::Row {
public:
  FileRow(tscommon::gui::Table& table, const FileRecord& record) : Row(table), record_(&record) {}
  void load() override {}

protected:
  std::optional<std::string> _get_value(std::string_view column) const override {
    if (column == "name")
      return record_->name;
    if (column == "folder")
      return record_->folder;
    if (column == "size")
      return std::to_string(record_->size / 1024) + " KB";
    if (column == "mtime")
      return std::to_string(record_->mtime);
    return std::nullopt;
  }
  std::optional<tscommon::SortValue> _get_sort_value(std::string_view column) const override {
    if (column == "size")
      return tscommon::SortValue(record_->size);
    if (column == "mtime")
      return tscommon::SortValue(record_->mtime);
    return std::nullopt;
  }

private:
  const FileRecord* record_;
};

class FileTable : public tscommon::gui::GUITable {
public:
  FileTable() {
    std::mt19937_64 random(42);
    records_.reserve(ROW_COUNT);
    for (int i = 0; i < ROW_COUNT; ++i) {
      records_.push_back({"IMG_" + std::to_string(random() % 100'000) + ".jpg",
                          "/home/user/photos/album" + std::to_string(i / 40),
                          static_cast<std::int64_t>(random() % 20'000'000),
                          1'600'000'000 + static_cast<std::int64_t>(random() % 100'000'000)});
    }
  }

protected:
  void _fill() override {
    reserve(records_.size());
    for (const FileRecord& record : records_)
      append(std::make_unique<FileRow>(*this, record));
  }
  // One row selected, the first: where a new result table starts.
  void _restore_selection(const std::vector<std::size_t>& previous_selection) override {
    set_selected_indexes(previous_selection.empty() ? std::vector<std::size_t>{0}
                                                    : previous_selection);
  }

private:
  std::vector<FileRecord> records_;
};

struct Bench {
  Bench() {
    view.resize(1000, 700);
    view.show();
    QCoreApplication::processEvents();
  }

  // Lets the view catch up with what it was told, then paints it.
  void paint() {
    QCoreApplication::processEvents();
    view.viewport()->repaint();
  }

  FileTable model;
  tscommon::gui::Columns columns{
      model,
      {tscommon::gui::Column("name", "Filename"), tscommon::gui::Column("folder", "Folder"),
       tscommon::gui::Column("size", "Size (KB)"), tscommon::gui::Column("mtime", "Modification")}};
  QTableView view;
  qtlib::Table adapter{model, columns, {}, view};
};

Bench& bench() {
  static Bench* instance = new Bench;
  return *instance;
}

void BM_Reset(benchmark::State& state) {
  Bench& b = bench();
  for (auto _ : state) {
    b.adapter.refresh();
    b.paint();
  }
  state.counters["rows"] = static_cast<double>(b.adapter.rowCount());
}
BENCHMARK(BM_Reset)->Unit(benchmark::kMillisecond)->UseRealTime();

// The model rebuilds its 300,000 rows, then the view resets: what a new scan's results cost.
void BM_RefillAndReset(benchmark::State& state) {
  Bench& b = bench();
  for (auto _ : state) {
    b.model.refresh();
    b.paint();
  }
}
BENCHMARK(BM_RefillAndReset)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScrollToEnd(benchmark::State& state) {
  Bench& b = bench();
  for (auto _ : state) {
    state.PauseTiming();
    b.view.scrollToTop();
    b.paint();
    state.ResumeTiming();
    b.view.scrollToBottom();
    b.paint();
  }
  state.counters["at_end"] =
      b.view.verticalScrollBar()->value() == b.view.verticalScrollBar()->maximum();
}
BENCHMARK(BM_ScrollToEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each iteration sorts the other way round, so every sort moves the rows.
void BM_Sort(benchmark::State& state) {
  Bench& b = bench();
  const int column = static_cast<int>(state.range(0));
  bool descending = false;
  for (auto _ : state) {
    b.adapter.sort(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    b.paint();
    descending = !descending;
  }
}
BENCHMARK(BM_Sort)->ArgName("column")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
