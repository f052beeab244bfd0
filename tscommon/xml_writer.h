#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tscommon {

// Writes the one-line XML of our data files: no declaration, no indentation, empty elements as
// "<name attr=\"value\" />", attribute values escaped as entity or character references.
class XmlWriter {
public:
  using Attribute = std::pair<std::string_view, std::string_view>;

  // Room for `bytes` of output, so that a large document is not copied as it grows.
  void reserve(std::size_t bytes) { out_.reserve(bytes); }
  void open(std::string_view name, std::initializer_list<Attribute> attributes = {});
  void close();
  // Closes every open element and hands out the text.
  std::string finish();

private:
  struct Open {
    std::string name;
    bool has_children = false;
  };
  std::string out_;
  std::vector<Open> stack_;
};

// & < > " as entity references; line feed, carriage return and tab as character references, so
// that a reader gets them back instead of blanks.
void append_escaped_attribute(std::string& out, std::string_view value);

} // namespace tscommon
