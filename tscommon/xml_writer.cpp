#include "tscommon/xml_writer.h"

#include <array>
#include <cassert>

namespace tscommon {

void append_escaped_attribute(std::string& out, std::string_view value) {
  // Runs without anything to escape, which is nearly all of a path, go in one copy.
  static constexpr std::array<bool, 256> special = [] {
    std::array<bool, 256> table{};
    for (char c : std::string_view("&<>\"\n\r\t"))
      table[static_cast<unsigned char>(c)] = true;
    return table;
  }();
  std::size_t start = 0;
  while (true) {
    std::size_t stop = start;
    while (stop < value.size() && !special[static_cast<unsigned char>(value[stop])])
      ++stop;
    out.append(value.substr(start, stop - start));
    if (stop == value.size())
      return;
    switch (value[stop]) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\n':
      out += "&#10;";
      break;
    case '\r':
      out += "&#13;";
      break;
    default:
      out += "&#09;";
    }
    start = stop + 1;
  }
}

void XmlWriter::open(std::string_view name, std::initializer_list<Attribute> attributes) {
  // Only the first child ends the parent's start tag; later siblings find the flag set.
  if (!stack_.empty() && !stack_.back().has_children) {
    stack_.back().has_children = true;
    out_ += '>';
  }
  out_ += '<';
  out_ += name;
  for (const auto& [key, value] : attributes) {
    out_ += ' ';
    out_ += key;
    out_ += "=\"";
    append_escaped_attribute(out_, value);
    out_ += '"';
  }
  // The name is copied because close() may need it after the caller's view has expired.
  stack_.push_back({std::string(name), false});
}

void XmlWriter::close() {
  assert(!stack_.empty() && "close() without an open element");
  if (stack_.back().has_children) {
    out_ += "</";
    out_ += stack_.back().name;
    out_ += '>';
  } else {
    out_ += " />";
  }
  stack_.pop_back();
}

std::string XmlWriter::finish() {
  // Each close() pops one element, so the innermost ends first.
  while (!stack_.empty())
    close();
  return std::move(out_);
}

} // namespace tscommon
