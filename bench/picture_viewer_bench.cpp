// Moving the selection through 200 results of 24-megapixel JPEG pictures with the Picture
// details dialog open, on the offscreen platform, as a user holding the down arrow key does. A
// 1 ms heartbeat timer on the GUI thread measures how long the thread was kept from its events:
// the longest gap between two beats is the longest stall the user could feel.
//
//   cmake --build build-rel --target picture_viewer_bench && build-rel/bin/picture_viewer_bench
//
// The pictures (6000 × 4000, with noise, so that they decode as slowly as photos) are made in a
// temporary folder at start; 8 distinct ones are linked under 200 names, 100 groups of a
// reference and a duplicate, so that every selected name is decoded anew. The held key moves
// every 33 ms; a second run moves only once the pictures are shown and gives their latency.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QMainWindow>
#include <QObject>
#include <QTimer>

#include "bench/support/results_host_stub.h"
#include "core/app/fennikin.h"
#include "core/grouping/group.h"
#include "qt/details_dialog_factory.h"
#include "qt/pe/details_dialog.h"
#include "qt/pe/scroll_area_controller.h"
#include "qt/preferences.h"
#include "qt/results_host.h"
#include "qtlib/recent.h"
#include "qtpe/file.h"
#include "tscommon/path.h"

namespace {

constexpr int WIDTH = 6000;
constexpr int HEIGHT = 4000;
constexpr int DISTINCT = 8;
constexpr int GROUPS = 100;
constexpr int KEY_REPEAT_MS = 33;

class BenchView : public core::FennikinView {
public:
  std::optional<tscommon::Value> get_default(std::string_view key) override {
    const auto it = stored_.find(std::string(key));
    return it == stored_.end() ? std::nullopt : std::optional(it->second);
  }
  void set_default(std::string_view key, const tscommon::Value& value) override {
    stored_[std::string(key)] = value;
  }

private:
  std::map<std::string, tscommon::Value, std::less<>> stored_;
};

std::string make_folder() {
  char name[] = "/tmp/fennikin-viewer-bench-XXXXXX";
  if (!mkdtemp(name)) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return name;
}

// A smooth picture with noise on it, of the entropy of a photo.
QImage photo_like(int seed) {
  QImage image(WIDTH, HEIGHT, QImage::Format_RGB32);
  std::minstd_rand random(static_cast<unsigned>(seed));
  for (int y = 0; y < HEIGHT; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < WIDTH; ++x) {
      const int noise = static_cast<int>(random() % 24);
      line[x] = qRgb((x / 24 + seed * 30 + noise) % 256, (y / 16 + noise) % 256,
                     ((x + y) / 40 + seed * 50 + noise) % 256);
    }
  }
  return image;
}

struct Stats {
  double longest_stall_ms = 0;
  // When it ended, from the start of the run.
  double longest_stall_at_ms = 0;
  // The most processor time the GUI thread spent between two beats: the stall without the time
  // that other processes of a shared machine took the core away.
  double longest_busy_ms = 0;
  double p99_gap_ms = 0;
  double total_ms = 0;
  int views_shown = 0;
  double longest_latency_ms = 0;
  double median_latency_ms = 0;
};

// Beats every millisecond and keeps the gaps between beats.
double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

class Heartbeat {
public:
  Heartbeat() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.nsecsElapsed();
      const double gap = static_cast<double>(now - last_) / 1e6;
      const double cpu = thread_cpu_ms();
      longest_busy_ = std::max(longest_busy_, cpu - last_cpu_);
      last_cpu_ = cpu;
      if (gap > longest_) {
        longest_ = gap;
        longest_at_ = static_cast<double>(now) / 1e6;
      }
      gaps_.push_back(gap);
      last_ = now;
    });
  }
  void start() {
    gaps_.clear();
    longest_ = 0;
    longest_busy_ = 0;
    last_cpu_ = thread_cpu_ms();
    clock_.start();
    last_ = 0;
    timer_.start();
  }
  void stop() { timer_.stop(); }
  void fill(Stats& stats) {
    std::sort(gaps_.begin(), gaps_.end());
    if (gaps_.empty())
      return;
    stats.longest_stall_ms = gaps_.back();
    stats.p99_gap_ms = gaps_[gaps_.size() * 99 / 100];
    stats.longest_stall_at_ms = longest_at_;
    stats.longest_busy_ms = longest_busy_;
  }

private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  std::vector<double> gaps_;
  double longest_ = 0;
  double longest_at_ = 0;
  double longest_busy_ = 0;
  double last_cpu_ = 0;
};

class Bench {
public:
  Bench() {
    std::printf("making %d pictures of %d x %d in %s ...\n", DISTINCT, WIDTH, HEIGHT,
                folder_.c_str());
    std::vector<std::string> distinct;
    for (int i = 0; i < DISTINCT; ++i) {
      const std::string path = folder_ + "/distinct_" + std::to_string(i) + ".jpg";
      QImageWriter writer(QString::fromStdString(path), "jpeg");
      writer.setQuality(90);
      if (!writer.write(photo_like(i))) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
      }
      distinct.push_back(path);
    }
    std::vector<core::GroupPtr> groups;
    for (int g = 0; g < GROUPS; ++g) {
      std::vector<core::FilePtr> members;
      for (int m = 0; m < 2; ++m) {
        const std::string path =
            folder_ + "/picture_" + std::to_string(g) + "_" + std::to_string(m) + ".jpg";
        if (link(distinct[static_cast<std::size_t>((2 * g + m) % DISTINCT)].c_str(),
                 path.c_str()) != 0) {
          std::perror("link");
          std::exit(1);
        }
        auto photo = std::make_shared<qtpe::File>(tscommon::Path(path));
        // What a scan reads on its worker thread, as the Picture mode's metadata.
        photo->size();
        photo->mtime();
        photo->dimensions();
        photo->exif_timestamp();
        members.push_back(std::move(photo));
        results_.push_back(members.back());
      }
      groups.push_back(core::Group::of_equals(members, 100));
    }
    app_.set_app_mode(core::AppMode::Picture);
    app_.results().set_groups(groups);
    page_.resize(900, 800);
    page_.show();
    dialog_ = dynamic_cast<fkqt::pe::DetailsDialog*>(
        fkqt::makeDetailsDialog(core::AppMode::Picture, page_, host_));
    dialog_->setFloating(true);
    dialog_->resize(700, 640);
    dialog_->show();
    QObject::connect(dialog_->controller(), &fkqt::pe::ScrollAreaController::viewShown,
                     [this] { ++shown_; });
  }
  ~Bench() {
    delete dialog_;
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }

  // The held key: the selection moves on every KEY_REPEAT_MS, shown or not.
  Stats holdKey() {
    select(std::nullopt);
    Stats stats;
    shown_ = 0;
    QElapsedTimer clock;
    clock.start();
    beat_.start();
    std::size_t next = 0;
    QTimer key;
    key.setInterval(KEY_REPEAT_MS);
    QObject::connect(&key, &QTimer::timeout, [&] {
      if (next == results_.size()) {
        key.stop();
        return;
      }
      select(next++);
    });
    key.start();
    while (key.isActive() || dialog_->controller()->loading())
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    beat_.stop();
    stats.total_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    beat_.fill(stats);
    stats.views_shown = shown_;
    return stats;
  }

  // Looking at each result: the selection moves once its pictures are shown.
  Stats stepAndLook(std::size_t count) {
    select(std::nullopt);
    Stats stats;
    shown_ = 0;
    std::vector<double> latencies;
    QElapsedTimer clock;
    clock.start();
    beat_.start();
    for (std::size_t i = 0; i < count; ++i) {
      QElapsedTimer latency;
      latency.start();
      select(i);
      while (dialog_->controller()->loading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
      latencies.push_back(static_cast<double>(latency.nsecsElapsed()) / 1e6);
      QApplication::processEvents();
    }
    beat_.stop();
    stats.total_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    beat_.fill(stats);
    stats.views_shown = shown_;
    std::sort(latencies.begin(), latencies.end());
    stats.longest_latency_ms = latencies.back();
    stats.median_latency_ms = latencies[latencies.size() / 2];
    return stats;
  }

  std::size_t resultCount() const { return results_.size(); }

private:
  void select(std::optional<std::size_t> index) {
    app_._select_dupes(index ? std::vector<core::FilePtr>{results_[*index]}
                             : std::vector<core::FilePtr>{});
  }

  std::string folder_ = make_folder();
  BenchView view_;
  core::Fennikin app_{view_, tscommon::Path(folder_) / tscommon::Path("appdata")};
  fkqt::Preferences prefs_;
  ResultsHostStub host_{app_, prefs_};
  QMainWindow page_;
  fkqt::pe::DetailsDialog* dialog_ = nullptr;
  std::vector<core::FilePtr> results_;
  Heartbeat beat_;
  int shown_ = 0;
};

void report(const char* name, const Stats& stats) {
  std::printf("%-28s longest stall %5.1f ms (ending at %5.0f ms)   most processor time between two "
              "beats %4.1f ms   99th percentile gap %4.1f ms   total %6.0f ms   views shown %3d",
              name, stats.longest_stall_ms, stats.longest_stall_at_ms, stats.longest_busy_ms,
              stats.p99_gap_ms, stats.total_ms, stats.views_shown);
  if (stats.longest_latency_ms > 0)
    std::printf("   latency median %5.0f ms, longest %5.0f ms", stats.median_latency_ms,
                stats.longest_latency_ms);
  std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  // The preferences of the run stay out of the user's settings store.
  const std::string config = make_folder();
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", config.c_str(), 1);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  {
    Bench bench;
    report("held key, 200 results:", bench.holdKey());
    report("step and look, 40 results:", bench.stepAndLook(40));
  }
  std::system(("rm -rf '" + config + "'").c_str());
  return 0;
}
