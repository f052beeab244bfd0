#pragma once

#include <string>
#include <vector>

namespace testing_support {

// Texts that our XML files must escape, each with the bytes it must be written as.
struct XmlEscapeCase {
  std::string text;
  std::string written;
};

inline const std::vector<XmlEscapeCase>& xml_escape_cases() {
  static const std::vector<XmlEscapeCase> cases{
      {"a&b", "a&amp;b"},
      {"<x>", "&lt;x&gt;"},
      {"say \"hi\"", "say &quot;hi&quot;"},
      {"line\nfeed", "line&#10;feed"},
      {"tab\there", "tab&#09;here"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  return cases;
}

} // namespace testing_support
