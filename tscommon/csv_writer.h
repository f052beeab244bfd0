#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tscommon {

// Appends one CSV record: fields separated by commas, a field holding a comma, a double quote, a
// carriage return or a line feed enclosed in double quotes with its quotes doubled, and the
// record ended by CR LF.
void append_csv_record(std::string& out, const std::vector<std::string>& fields);

} // namespace tscommon
