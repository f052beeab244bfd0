/*
 * Pins the exact texts that the formatting functions produce for sizes, durations, timestamps,
 * word lists, percentages and damaged UTF-8. Most tests are tables of input and expected text,
 * chosen around limits and signs. Timestamps depend on the process time zone, which the TimeZone
 * guard sets for a block and then restores.
 */
#include "tscommon/format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>

namespace {

using namespace tscommon;

TEST(Format, Size) {
  // A power of two, so the double holds it exactly and the YB cases carry no rounding error of
  // their own.
  constexpr double YB = 1208925819614629174706176.0; // 1024^8
  // A forcepower of -1 lets the size choose its unit; 1 fixes kilobytes and 2 megabytes. Results
  // round away from zero at the last decimal shown: 1234/1024 = 1.205 becomes 1.21, and 1025 bytes
  // become 2 KB. Without a fixed unit, a negative size stays in bytes. Beyond YB there is no
  // larger unit, so the number grows instead.
  struct Case {
    double size;
    int decimal, forcepower;
    bool showdesc;
    std::string_view expected;
  } cases[] = {
      {1234, 2, -1, true, "1.21 KB"},
      {0, 0, -1, true, "0 B"},
      {1023, 0, -1, true, "1023 B"},
      {1024, 0, -1, true, "1 KB"},
      {1025, 0, -1, true, "2 KB"},
      {1048575, 0, -1, true, "1024 KB"}, // rounded up past the unit's end
      {1048576, 1, -1, true, "1.0 MB"},
      // The Standard size column: kilobytes, rounded up, no unit.
      {1, 0, 1, false, "1"},
      {1048576, 0, 1, false, "1024"},
      {-2048, 0, 1, false, "-2"},
      {-1025, 0, 1, false, "-2"}, // away from zero
      {-2048, 0, -1, true, "-2048 B"},
      {5000000, 2, 2, false, "4.77"},
      {YB, 0, -1, true, "1 YB"},
      {YB * 1024 * 3, 0, -1, true, "3072 YB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_size(c.size, c.decimal, c.forcepower, c.showdesc), c.expected)
        << c.size << " " << c.decimal << " " << c.forcepower;
  }
  // YB is power 8, so 9 has no unit to go with it.
  EXPECT_THROW(format_size(1, 0, 9), std::invalid_argument);
}

TEST(Format, Time) {
  // Fractions of a second are cut, not rounded. Without hours the minutes run past 59: 3725 =
  // 62*60 + 5.
  struct Case {
    double seconds;
    bool with_hours;
    std::string_view expected;
  } cases[] = {
      {3725, false, "62:05"},
      {3725, true, "01:02:05"},
      {-61, true, "-00:01:01"},
      {59.9, true, "00:00:59"},
      {0, false, "00:00"},
      {360000, true, "100:00:00"},
      {std::numeric_limits<double>::infinity(), true, "---"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_time(c.seconds, c.with_hours), c.expected) << c.seconds;
}

TEST(Format, TimeDecimal) {
  // The unit is chosen before rounding: 3599 seconds are less than an hour, and 59.98 minutes
  // print as "60.0 minutes". The plural starts above 1, so 0.5 and 1.0 stay singular.
  struct Case {
    double seconds;
    std::string_view expected;
  } cases[] = {
      {30, "30.0 seconds"},  {60, "1.0 minute"},     {90, "1.5 minutes"},  {0.5, "0.5 second"},
      {-90, "-1.5 minutes"}, {86400, "1.0 day"},     {172800, "2.0 days"}, {7200, "2.0 hours"},
      {0, "0.0 second"},     {3599, "60.0 minutes"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_time_decimal(c.seconds), c.expected) << c.seconds;
}

// Sets the process time zone for one test and puts the previous one back.
class TimeZone {
public:
  // The old value is copied before setenv, which may invalidate the pointer from getenv. tzset
  // then makes the C library read the new zone.
  explicit TimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ"))
      saved_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (saved_)
      ::setenv("TZ", saved_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

private:
  // Empty when TZ was not set, so that the destructor removes the variable and does not leave an
  // empty one.
  std::optional<std::string> saved_;
};

TEST(Format, TimestampIsLocalTimeOrADurationOrDashes) {
  {
    // The fraction 0.9 is cut off, so the second stays at 40.
    TimeZone utc("UTC0");
    EXPECT_EQ(format_timestamp(1e9 + 0.9, false), "2001/09/09 01:46:40");
    EXPECT_EQ(format_timestamp(1, false), "1970/01/01 00:00:01");
  }
  {
    // In this notation a positive number means hours behind UTC: 01:46:40 less five hours falls on
    // the evening before.
    TimeZone five_hours_west("EST5");
    EXPECT_EQ(format_timestamp(1e9, false), "2001/09/08 20:46:40");
  }
  // Zero, negative and NaN times print as dashes whatever the zone, so no guard is needed here.
  // With true as second argument the number is a duration, for which zero and negative values are
  // valid.
  EXPECT_EQ(format_timestamp(0, false), "---");
  EXPECT_EQ(format_timestamp(-5, false), "---");
  EXPECT_EQ(format_timestamp(std::numeric_limits<double>::quiet_NaN(), false), "---");
  EXPECT_EQ(format_timestamp(-90, true), "-1.5 minutes");
  EXPECT_EQ(format_timestamp(0, true), "0.0 second");
}

TEST(Format, Words) {
  using Flat = std::vector<std::string>;
  using Fields = std::vector<std::vector<std::string>>;
  EXPECT_EQ(format_words(Flat{"a", "b"}), "a, b");
  // Only fields get parentheses, and an empty field keeps its pair, as the case with "()" below
  // shows.
  EXPECT_EQ(format_words(Fields{{"a", "b"}, {"c"}}), "(a, b), (c)");
  EXPECT_EQ(format_words(Flat{"line\nfeed", "x"}), "line feed, x");
  EXPECT_EQ(format_words(Fields{{}, {"c"}}), "(), (c)");
  EXPECT_EQ(format_words(Flat{}), "");
}

TEST(Format, PercentageAndDupeCount) {
  EXPECT_EQ(format_perc(75), "75");
  EXPECT_EQ(format_perc(99.6), "100");
  EXPECT_EQ(format_perc(50.4), "50");
  EXPECT_EQ(format_dupe_count(0), "---");
  EXPECT_EQ(format_dupe_count(3), "3");
}

TEST(Format, FixSurrogateEncodingReplacesEachBadByte) {
  // Each byte of a malformed sequence gets its own question mark, so the cut-off \xe2\x82 gives
  // two. Well-formed sequences of two, three and four bytes in the first case pass unchanged.
  struct Case {
    std::string_view text, expected;
  } cases[] = {
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"a\xff"
       "b",
       "a?b"},
      {"\xe2\x82", "??"},           // truncated
      {"\xc0\xaf", "??"},           // overlong "/"
      {"\xed\xa0\x80", "???"},      // encoded surrogate
      {"\xf4\x90\x80\x80", "????"}, // above U+10FFFF
      {"\x80"
       "ok",
       "?ok"}, // stray continuation byte
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fix_surrogate_encoding(c.text), c.expected);
}

} // namespace
