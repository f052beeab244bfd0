/*
 * Reads a gettext .po file line by line into a map from msgid to its translation and fuzzy flag.
 * One entry is gathered at a time and stored when a blank line, an obsolete line, the next entry
 * or the end of the file closes it. Quoted lines that follow continue whichever string was begun
 * last.
 */
#include "translation/catalogue_files.h"

#include <fstream>
#include <stdexcept>

namespace testing_support {
namespace {

// The text of a quoted gettext string: "a\"b\n" -> a"b and a new line.
std::string unquote(const std::string& line, std::size_t from) {
  const std::size_t open = line.find('"', from);
  const std::size_t close = line.rfind('"');
  // An empty string "" passes, while a lone quote, where both searches find the same place,
  // throws.
  if (open == std::string::npos || close <= open)
    throw std::runtime_error("unquoted gettext string: " + line);
  std::string text;
  for (std::size_t i = open + 1; i < close; ++i) {
    if (line[i] != '\\' || i + 1 >= close) {
      text += line[i];
      continue;
    }
    // The escaped character is consumed with its backslash, so two backslashes and an n give one
    // backslash and an n, not a new line.
    switch (line[++i]) {
    case 'n':
      text += '\n';
      break;
    case 't':
      text += '\t';
      break;
    default:
      text += line[i];
    }
  }
  return text;
}

} // namespace

std::map<std::string, PoEntry> read_po(const tscommon::Path& file) {
  std::ifstream in(file.str());
  if (!in)
    throw std::runtime_error("cannot read " + file.str());
  std::map<std::string, PoEntry> entries;
  std::string id;
  PoEntry entry;
  // The string that continuation lines add to: `id`, the translation, or none between entries.
  std::string* current = nullptr;
  bool in_entry = false;
  const auto finish = [&] {
    // The id is tested only here because a long msgid starts as "" and grows by continuation
    // lines. The file's header entry keeps its empty id and is left out; a repeated id replaces
    // the earlier entry.
    if (in_entry && !id.empty())
      entries[id] = entry;
    id.clear();
    entry = {};
    current = nullptr;
    in_entry = false;
  };
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("#,", 0) == 0) {
      // Flags come before the entry they belong to.
      if (in_entry && current == &entry.translation)
        finish();
      entry.fuzzy = entry.fuzzy || line.find("fuzzy") != std::string::npos;
    } else if (line.rfind("msgid ", 0) == 0) {
      // Finishing only an open entry keeps a fuzzy flag that was read just before this line.
      if (in_entry)
        finish();
      in_entry = true;
      id = unquote(line, 5);
      current = &id;
    } else if (line.rfind("msgstr ", 0) == 0) {
      entry.translation = unquote(line, 6);
      current = &entry.translation;
    } else if (line.rfind("\"", 0) == 0 && current) {
      *current += unquote(line, 0);
    } else if (line.empty() || line.rfind("#~", 0) == 0) {
      finish();
    }
  }
  // The last entry may have no blank line after it.
  finish();
  return entries;
}

} // namespace testing_support
