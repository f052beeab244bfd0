/*
 * Tests the threshold, the sinks and the message formatting of the log. Threshold and sinks belong
 * to the whole process, so the LogTest fixture registers a recording sink before each test and
 * afterwards puts the previous state back. Messages then flow from the level functions through the
 * threshold to the sinks, where the tests read them.
 */
#include "tscommon/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

namespace log = tscommon::log;
using ::testing::ElementsAre;
using ::testing::Pair;

// Captures what reaches the sinks, and restores the threshold and the sinks afterwards.
class LogTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved_threshold_ = log::threshold();
    // The sink holds a pointer to the fixture, so TearDown must remove it before the fixture is
    // destroyed.
    sink_ = log::add_sink([this](log::Level level, std::string_view message) {
      lines.emplace_back(level, std::string(message));
    });
  }
  void TearDown() override {
    log::remove_sink(sink_);
    log::set_threshold(saved_threshold_);
  }

  std::vector<std::pair<log::Level, std::string>> lines;

private:
  log::Level saved_threshold_ = log::Level::warning;
  int sink_ = 0;
};

TEST_F(LogTest, MessagesBelowTheThresholdAreDropped) {
  // Set here because the threshold found at the start is not known. A message at the threshold
  // itself passes, as the warning shows.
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

  // Without this the three earlier lines would still be in the comparison.
  lines.clear();
  log::set_threshold(log::Level::debug);
  log::debug("now %s", "shown");
  EXPECT_THAT(lines, ElementsAre(Pair(log::Level::debug, "now shown")));
}

TEST_F(LogTest, EverySinkReceivesEachMessageUntilRemoved) {
  std::vector<std::string> second;
  // The id is what remove_sink needs to take away this sink and leave the fixture's own in place.
  const int id =
      log::add_sink([&](log::Level, std::string_view message) { second.emplace_back(message); });
  log::warning("one");
  log::remove_sink(id);
  log::warning("two");
  EXPECT_THAT(second, ElementsAre("one"));
  // The fixture's sink was not removed, so it has received both messages.
  EXPECT_EQ(lines.size(), 2u);
}

TEST(LogFormat, SprintfFormatsLongTextsAndLevelNames) {
  // Long enough that a small fixed buffer would cut the text; the closing bracket proves that the
  // end arrives.
  const std::string long_word(1000, 'x');
  EXPECT_EQ(log::sprintf("<%s>", long_word.c_str()), "<" + long_word + ">");
  EXPECT_EQ(log::sprintf("%s", ""), "");
  EXPECT_STREQ(log::level_name(log::Level::warning), "WARNING");
}

} // namespace
