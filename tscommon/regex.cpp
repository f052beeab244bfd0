#include "tscommon/regex.h"

#include <pcre2.h>

namespace tscommon {
namespace {

std::string error_message(int code) {
  PCRE2_UCHAR buffer[256];
  int length = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (length < 0)
    return "unknown regular expression error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
}

// One match block per thread, made once: only whether a match exists is asked, so a single
// offset pair suffices (PCRE2 then answers 0 for "matched, ovector too small").
pcre2_match_data* thread_match_data() {
  struct Holder {
    pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
    ~Holder() { pcre2_match_data_free(data); }
  };
  thread_local Holder holder;
  return holder.data;
}

// The limits, in one context per thread: a context is cheap to read but not meant to be shared
// while another thread changes it, and this one never changes once made.
pcre2_match_context* thread_match_context() {
  struct Holder {
    pcre2_match_context* context = [] {
      pcre2_match_context* made = pcre2_match_context_create(nullptr);
      pcre2_set_match_limit(made, Regex::MATCH_LIMIT);
      pcre2_set_depth_limit(made, Regex::DEPTH_LIMIT);
      return made;
    }();
    ~Holder() { pcre2_match_context_free(context); }
  };
  thread_local Holder holder;
  return holder.context;
}

} // namespace

void Regex::CodeDeleter::operator()(pcre2_real_code_8* code) const {
  pcre2_code_free(code);
}

Regex::Regex(std::string_view pattern, unsigned options) : pattern_(pattern) {
  // Invalid UTF-8 in a subject must never crash or be rejected: file names are bytes.
  uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  if (options & caseless)
    flags |= PCRE2_CASELESS;
  // Anchoring at compile time rather than at match time keeps the JIT usable.
  if (options & anchored)
    flags |= PCRE2_ANCHORED;
  int error = 0;
  PCRE2_SIZE offset = 0;
  code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(), flags,
                            &error, &offset, nullptr));
  if (!code_)
    throw RegexError(error_message(error), offset);
  jit_ = pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE) == 0;
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

Regex::Outcome Regex::test(std::string_view subject) const {
  static const char empty[] = "";
  const auto* text = reinterpret_cast<PCRE2_SPTR>(subject.data() ? subject.data() : empty);
  pcre2_match_data* data = thread_match_data();
  pcre2_match_context* context = thread_match_context();
  int rc = jit_ ? pcre2_jit_match(code_.get(), text, subject.size(), 0, 0, data, context)
                : pcre2_match(code_.get(), text, subject.size(), 0, 0, data, context);
  if (rc >= 0)
    return Outcome::match;
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
      rc == PCRE2_ERROR_JIT_STACKLIMIT)
    return Outcome::limit_hit;
  return Outcome::no_match;
}

} // namespace tscommon
