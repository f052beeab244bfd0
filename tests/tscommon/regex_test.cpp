#include "tscommon/regex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using tscommon::Regex;

TEST(Regex, MatchesAsItsOptionsSay) {
  struct Case {
    const char* pattern;
    unsigned options;
    std::string subject;
    bool expected;
  } cases[] = {
      // Anchored: at the start, not necessarily to the end.
      {"abc", Regex::anchored, "abcdef.txt", true},
      {"abc", Regex::anchored, "xabc", false},
      {"abc$", Regex::anchored, "abcdef", false},
      {"abc", Regex::none, "xabc", true},
      // Case-sensitive unless asked otherwise.
      {R"(^thumbs\.db$)", Regex::anchored, "Thumbs.db", false},
      {"ABC", Regex::caseless, "xabcx", true},
      {"ABC", Regex::none, "xabcx", false},
      // UTF-8 subjects are code points, and character classes are Unicode's.
      {"^.$", Regex::anchored, "\xc3\xa9", true},
      {R"(^\w+$)", Regex::anchored, "h\xc3\xa9llo", true},
      {"\xc3\x89T\xc3\x89", Regex::caseless, "\xc3\xa9t\xc3\xa9", true},
      // Bytes that are not UTF-8 (file names) match nothing but break nothing.
      {"x", Regex::anchored, "x\xff\xfe", true},
      {"caf", Regex::none,
       "\xff\xfe"
       "caf",
       true},
      {"^.", Regex::anchored, "\xff", false},
      {"^$", Regex::anchored, "", true},
  };
  for (const auto& c : cases) {
    Regex regex(c.pattern, c.options);
    EXPECT_EQ(regex.matches(c.subject), c.expected) << c.pattern << " on " << c.subject;
    EXPECT_EQ(regex.pattern(), c.pattern);
  }
}

TEST(Regex, CompileErrorCarriesThePcreMessage) {
  try {
    Regex regex("abc(def");
    FAIL() << "compiled";
  } catch (const tscommon::RegexError& e) {
    EXPECT_STREQ(e.what(), "missing closing parenthesis");
    EXPECT_EQ(e.offset(), 7u);
  }
  // A pattern that is not UTF-8 is refused rather than misread.
  EXPECT_THROW(Regex("a\xff"), tscommon::RegexError);
}

TEST(Regex, MatchesFromSeveralThreadsAtOnce) {
  const Regex regex(R"(^file\d+\.txt$)", Regex::anchored);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        const bool good = (i + t) % 2 == 0;
        std::string subject = good ? "file" + std::to_string(i) + ".txt" : "xfile.txt";
        if (regex.matches(subject) != good)
          ++wrong;
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

} // namespace
