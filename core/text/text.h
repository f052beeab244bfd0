#pragma once

// core/text: the Unicode helpers of the engine.

#include <string>
#include <string_view>

namespace core {

// Unicode lower case of a UTF-8 text; bytes that are not UTF-8 (file names are bytes) are lowered
// as ASCII and kept otherwise.
std::string to_lower(std::string_view text);

} // namespace core
