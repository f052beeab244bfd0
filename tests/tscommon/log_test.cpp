/*
 * Checks that log messages are filtered by a threshold, formatted in printf style and handed to
 * every registered sink. The fixture adds a capturing sink before each test and removes it
 * afterwards, because threshold and sinks are shared by the whole process. The later tests cover
 * sinks under several threads and sinks that log or remove themselves while running.
 */
#include "tscommon/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace log = tscommon::log;
using ::testing::ElementsAre;
using ::testing::Pair;

// Captures what reaches the sinks, and restores the threshold and the sinks afterwards.
class LogTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved_threshold_ = log::threshold();
    sink_ = log::add_sink([this](log::Level level, std::string_view message) {
      // The message is only a view, so its text is copied to outlast the call.
      lines.emplace_back(level, std::string(message));
    });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it must be gone before the fixture is
    // destroyed.
    log::remove_sink(sink_);
    log::set_threshold(saved_threshold_);
  }

  // Has no lock of its own: in the threaded test four writers reach it through the sink, which
  // relies on sinks running one at a time.
  std::vector<std::pair<log::Level, std::string>> lines;

private:
  log::Level saved_threshold_ = log::Level::warning;
  int sink_ = 0;
};

TEST_F(LogTest, MessagesBelowTheThresholdAreDropped) {
  log::set_threshold(log::Level::warning);
  log::debug("debug %d", 1);
  log::info("info");
  log::warning("disk %s at %d%%", "full", 99);
  log::error("error");
  log::critical("critical");
  EXPECT_THAT(lines, ElementsAre(Pair(log::Level::warning, "disk full at 99%"),
                                 Pair(log::Level::error, "error"),
                                 Pair(log::Level::critical, "critical")));
  EXPECT_FALSE(log::enabled(log::Level::info));

  lines.clear();
  log::set_threshold(log::Level::debug);
  log::debug("now %s", "shown");
  EXPECT_THAT(lines, ElementsAre(Pair(log::Level::debug, "now shown")));
}

TEST_F(LogTest, EverySinkReceivesEachMessageUntilRemoved) {
  std::vector<std::string> second;
  const int id =
      log::add_sink([&](log::Level, std::string_view message) { second.emplace_back(message); });
  log::warning("one");
  log::remove_sink(id);
  log::warning("two");
  EXPECT_THAT(second, ElementsAre("one"));
  EXPECT_EQ(lines.size(), 2u);
}

TEST_F(LogTest, SinksRunOneAtATimeAndNeverAfterTheirRemoval) {
  std::atomic<bool> inside{false};
  std::atomic<bool> removed{false};
  std::atomic<int> overlaps{0};
  std::atomic<int> late{0};
  const int id = log::add_sink([&](log::Level, std::string_view) {
    // exchange returns the former value, so true means another thread is still inside the sink.
    // The yield below widens the window for such an overlap.
    if (inside.exchange(true))
      ++overlaps;
    if (removed)
      ++late;
    std::this_thread::yield();
    inside = false;
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([] {
      for (int i = 0; i < 500; ++i)
        log::warning("message %d", i);
    });
  // Gives the writers time to start, so that the removal can fall among their 2000 messages.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  log::remove_sink(id);
  // Set only after remove_sink has returned, so a sink call that sees it true ran too late.
  removed = true;
  for (auto& writer : writers)
    writer.join();
  EXPECT_EQ(overlaps, 0) << "a sink ran on two threads at once";
  EXPECT_EQ(late, 0) << "a sink ran after remove_sink returned";
}

TEST_F(LogTest, ASinkMayLogAndRemoveItself) {
  // Captured by reference, since the id is known only once add_sink has returned.
  int id = 0;
  int calls = 0;
  id = log::add_sink([&](log::Level, std::string_view message) {
    ++calls;
    // The test on the text ends the recursion: "first" makes calls 1, the nested message makes it
    // 2 and logs nothing more, then the sink removes itself before "second".
    if (message == "first") {
      log::warning("from the sink");
      log::remove_sink(id);
    }
  });
  log::warning("first");
  log::warning("second");
  EXPECT_EQ(calls, 2) << "the sink saw its own message, then was gone";
  EXPECT_THAT(lines, ElementsAre(Pair(log::Level::warning, "first"),
                                 Pair(log::Level::warning, "from the sink"),
                                 Pair(log::Level::warning, "second")));
}

TEST(LogFormat, SprintfFormatsLongTextsAndLevelNames) {
  const std::string long_word(1000, 'x');
  // The result has 1002 characters and must come back whole.
  EXPECT_EQ(log::sprintf("<%s>", long_word.c_str()), "<" + long_word + ">");
  EXPECT_EQ(log::sprintf("%s", ""), "");
  EXPECT_STREQ(log::level_name(log::Level::warning), "WARNING");
}

} // namespace
