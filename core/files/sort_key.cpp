/*
 * Turns a file's field into a sort key; values neither absent nor text pass through unchanged.
 */
#include "core/files/sort_key.h"

#include <string>

#include "core/text/text.h"

namespace core {

tscommon::SortValue cmp_value(File& file, std::string_view name) {
  tscommon::SortValue value = file.info_value(name);
  if (value.is_absent())
    return std::string();
  if (const std::string* text = value.text())
    return to_lower(*text);
  return value;
}

} // namespace core
