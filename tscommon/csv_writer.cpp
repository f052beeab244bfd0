/*
 * Builds each record straight onto the end of `out`, so successive calls add rows; a list without
 * fields still adds a bare line ending.
 */
#include "tscommon/csv_writer.h"

namespace tscommon {

void append_csv_record(std::string& out, const std::vector<std::string>& fields) {
  bool first = true;
  for (const auto& field : fields) {
    if (!first)
      out += ',';
    first = false;
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
      out += field;
      continue;
    }
    out += '"';
    for (char c : field) {
      if (c == '"')
        out += '"';
      out += c;
    }
    out += '"';
  }
  out += "\r\n";
}

} // namespace tscommon
