#include "cli/escape.h"

#include <gtest/gtest.h>

namespace {

// Where well-formed UTF-8 ends and single bytes begin: whatever is not well-formed must be
// escaped byte by byte, or a JSON reader would get text that is not the file's name.
TEST(Escape, OnlyWellFormedUtf8PassesAsItIs) {
  struct Case {
    std::string text;
    std::string json;
    std::string terminal;
  } cases[] = {
      {"plain", "\"plain\"", "plain"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"",
       "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      // Overlong forms, a surrogate, past U+10FFFF, a truncated sequence, a lone continuation.
      {"\xc0\xaf", "\"\\udcc0\\udcaf\"", "\\xc0\\xaf"},
      {"\xe0\x80\xaf", "\"\\udce0\\udc80\\udcaf\"", "\\xe0\\x80\\xaf"},
      {"\xed\xa0\x80", "\"\\udced\\udca0\\udc80\"", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\"", "\\xf4\\x90\\x80\\x80"},
      {"\xe2\x82", "\"\\udce2\\udc82\"", "\\xe2\\x82"},
      {"a\x80z", "\"a\\udc80z\"", "a\\x80z"},
      // Controls and the characters JSON or a terminal give a meaning to.
      {"\"q\" \\ \n\t\x01\x7f", "\"\\\"q\\\" \\\\ \\n\\t\\u0001\x7f\"",
       "\"q\" \\\\ \\n\\t\\x01\\x7f"},
      {"\xc2\x9b\xc2\xa0", "\"\xc2\x9b\xc2\xa0\"", "\\xc2\\x9b\xc2\xa0"},
  };
  for (const auto& c : cases) {
    std::string json;
    cli::append_json_string(json, c.text);
    EXPECT_EQ(json, c.json) << c.text;
    EXPECT_EQ(cli::terminal_text(c.text), c.terminal) << c.text;
  }
}

} // namespace
