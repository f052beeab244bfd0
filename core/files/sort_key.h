#pragma once

#include <string_view>

#include "core/files/file.h"
#include "tscommon/sort_value.h"

namespace core {

// The file's field of that name as a sort key: texts in lower case, the empty text for a field the
// file does not have, so that files of every class sort together.
tscommon::SortValue cmp_value(File& file, std::string_view name);

} // namespace core
