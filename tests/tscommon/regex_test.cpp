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

// Catastrophic backtracking gives up at the limits: the subject is told apart from a plain
// mismatch, and an expression that needs few steps is unaffected on the same subject.
TEST(Regex, BacktrackingStopsAtTheLimits) {
  const std::string subject = std::string(40, 'a') + "b";
  for (const char* pattern : {"(a+)+$", "(a|aa)+$", "(a*)*$"}) {
    for (unsigned options : {Regex::none, Regex::anchored}) {
      Regex regex(pattern, options);
      EXPECT_EQ(regex.test(subject), Regex::Outcome::limit_hit) << pattern;
      EXPECT_FALSE(regex.matches(subject)) << pattern;
      EXPECT_EQ(regex.test(std::string(40, 'a')), Regex::Outcome::match) << pattern;
    }
  }
  EXPECT_EQ(Regex("a+b$").test(subject), Regex::Outcome::match);
  EXPECT_EQ(Regex("a+c$").test(subject), Regex::Outcome::no_match);
  // A long path and an ordinary expression stay well inside the limits.
  const std::string path = "/" + std::string(4000, 'x') + "/.git/config";
  EXPECT_EQ(Regex(".*/\\.git/.*", Regex::anchored).test(path), Regex::Outcome::match);
}
