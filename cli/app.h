#pragma once

#include <string>
#include <vector>

namespace cli {

// The whole command: parses the arguments, scans, writes the report. Returns the exit status:
// 0 done, 1 run-time error, 2 usage error, 130 cancelled by Ctrl+C.
int run(const std::vector<std::string>& args);

} // namespace cli
