#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tscommon/path.h"

namespace tscommon {

// Starts a program directly, with no command interpreter, and does not wait for it: `arguments`
// is the program (searched in PATH when it holds no "/") followed by its arguments, each passed
// as it is. It runs in `working_folder`, or in the current folder when absent, with the default
// signal dispositions and no blocked signal. Its exit is collected in the background so that it
// leaves no zombie. Throws std::system_error, naming the program, when it cannot be started.
void start_detached(const std::vector<std::string>& arguments,
                    const std::optional<Path>& working_folder = std::nullopt);

} // namespace tscommon
