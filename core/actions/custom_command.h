#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tscommon/path.h"

namespace core {

// A command ready to start: the program and its arguments, and the folder it starts in.
struct CustomCommand {
  std::vector<std::string> arguments;
  // Absent: the application's current folder.
  std::optional<tscommon::Path> working_folder;
};

// Splits the user's template into words at blanks; a part in double quotes belongs to one word
// and its quotes are dropped. Then replaces "%d" by `selected` and "%r" by `reference` inside each
// word, in one pass, so that a path holding "%r" or blanks stays as it is, inside its word. When
// the template starts with a quoted program path, the command starts in that program's folder.
// No word is ever read by a shell.
CustomCommand prepare_custom_command(std::string_view command_template, std::string_view selected,
                                     std::string_view reference);

} // namespace core
