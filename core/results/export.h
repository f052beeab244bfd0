#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tscommon/path.h"

namespace core {

// One exported line: the position of its group among the visible groups, and the display text
// of each exported column.
struct ExportRow {
  std::size_t group_id = 0;
  std::vector<std::string> texts;
};

// The XHTML page of the rows, as text.
std::string format_xhtml(const std::vector<std::string>& column_titles,
                         const std::vector<ExportRow>& rows);

// Writes the page as "export.htm" in a new folder of the system's temporary folder that only the
// user may read, and answers its path. Throws std::system_error.
tscommon::Path export_to_xhtml(const std::vector<std::string>& column_titles,
                               const std::vector<ExportRow>& rows);

// The CSV text: "Group ID" and the titles, then one record per row; RFC 4180 quoting, CR LF.
std::string format_csv(const std::vector<std::string>& column_titles,
                       const std::vector<ExportRow>& rows);

// Writes the CSV text to `destination` in UTF-8 without a byte order mark, replacing it
// atomically: a failure leaves no partial file. Throws std::system_error.
void export_to_csv(const tscommon::Path& destination, const std::vector<std::string>& column_titles,
                   const std::vector<ExportRow>& rows);

} // namespace core
