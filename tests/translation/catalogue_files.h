#pragma once

#include <map>
#include <string>

#include "tscommon/path.h"

namespace testing_support {

// One entry of a .po or .pot file.
struct PoEntry {
  std::string translation;
  bool fuzzy = false;
};

// The entries of a .po or .pot file by English text, the header (empty text) left out. Texts are
// unescaped as gettext writes them. Throws std::runtime_error when the file cannot be read.
std::map<std::string, PoEntry> read_po(const tscommon::Path& file);

} // namespace testing_support
