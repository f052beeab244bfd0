#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct pcre2_real_code_8;

namespace tscommon {

// A pattern that does not compile; the message is PCRE2's own.
class RegexError : public std::runtime_error {
public:
  RegexError(const std::string& message, std::size_t offset)
      : std::runtime_error(message), offset_(offset) {}
  // Where in the pattern the compiler stopped.
  std::size_t offset() const { return offset_; }

private:
  std::size_t offset_;
};

// A compiled Perl-compatible pattern in UTF mode with Unicode character classes. Subjects that are
// not valid UTF-8 (file names are bytes) are matched safely: invalid sequences simply match
// nothing. JIT-compiled where the platform allows it. Matching from several threads at once is
// safe.
//
// Every match runs under PCRE2's match and depth limits (MATCH_LIMIT, DEPTH_LIMIT), so that an
// expression that backtracks catastrophically gives up on a subject within milliseconds instead
// of running for minutes; test() tells such a subject apart.
class Regex {
public:
  // Small enough that a test that hits them ends within milliseconds; ample for the expressions
  // people write for file names and paths, which need a few thousand steps at most.
  static constexpr std::uint32_t MATCH_LIMIT = 100'000;
  static constexpr std::uint32_t DEPTH_LIMIT = 10'000;

  enum class Outcome { no_match, match, limit_hit };

  enum Option : unsigned {
    none = 0,
    caseless = 1u << 0,
    // Matches only at the start of the subject (not necessarily to its end).
    anchored = 1u << 1,
  };

  // Throws RegexError.
  explicit Regex(std::string_view pattern, unsigned options = none);
  ~Regex();
  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;

  const std::string& pattern() const { return pattern_; }

  // Whether the pattern matches `subject`: at its start when compiled `anchored`, anywhere
  // otherwise. A match that exceeds the limits counts as no match.
  bool matches(std::string_view subject) const { return test(subject) == Outcome::match; }
  // As matches, telling a subject on which the limits were hit.
  Outcome test(std::string_view subject) const;

private:
  struct CodeDeleter {
    void operator()(pcre2_real_code_8* code) const;
  };

  std::string pattern_;
  std::unique_ptr<pcre2_real_code_8, CodeDeleter> code_;
  bool jit_ = false;
};

} // namespace tscommon
