#pragma once

#include <string>

namespace core::pe {

// Whether the two files hold the same bytes, read side by side up to the first difference; false
// when either cannot be opened or read.
bool same_file_contents(const std::string& first, const std::string& second);

} // namespace core::pe
