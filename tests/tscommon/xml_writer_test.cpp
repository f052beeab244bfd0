/*
 * Compares whole serialized documents with the expected text. Each open() nests inside the element
 * still open, close() ends the innermost one, and finish() ends whatever is left.
 */
#include "tscommon/xml_writer.h"

#include <gtest/gtest.h>

namespace {

using tscommon::XmlWriter;

TEST(XmlWriter, WritesOneLineWithSelfClosingEmptyElements) {
  XmlWriter w;
  w.open("ignore_list");
  w.open("file", {{"path", "/a"}});
  w.open("file", {{"path", "/b"}});
  // These two calls end "/b" and then "/a", so the next file becomes a sibling of "/a".
  w.close();
  w.close();
  w.open("file", {{"path", "/c"}, {"marked", "y"}});
  EXPECT_EQ(w.finish(), "<ignore_list><file path=\"/a\"><file path=\"/b\" /></file>"
                        "<file path=\"/c\" marked=\"y\" /></ignore_list>");
}

TEST(XmlWriter, EmptyRootIsSelfClosing) {
  XmlWriter w;
  w.open("directories");
  EXPECT_EQ(w.finish(), "<directories />");
}

// Tabs and line breaks become character references because an XML parser turns literal ones in
// attributes into blanks.
TEST(XmlWriter, EscapesAttributeValues) {
  struct Case {
    const char* value;
    const char* escaped;
  } cases[] = {
      {"a&b", "a&amp;b"},
      {"<x>", "&lt;x&gt;"},
      {"say \"hi\"", "say &quot;hi&quot;"},
      {"line\nfeed", "line&#10;feed"},
      {"tab\there", "tab&#09;here"},
      {"cr\rhere", "cr&#13;here"},
      {"it's", "it's"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const auto& c : cases) {
    std::string out;
    tscommon::append_escaped_attribute(out, c.value);
    EXPECT_EQ(out, c.escaped) << c.value;
  }
}

} // namespace
