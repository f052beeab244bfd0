#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/pe/blocks.h"

namespace core::pe {

// The block text that the picture cache stores: each block as six lower-case hexadecimal digits
// (red, green, blue), all concatenated; (16, 32, 255) is "1020ff".
std::string colors_to_string(std::span<const Color> colors);

// The blocks of a block text: every six hexadecimal digits (either case) give one colour, in
// order; a shorter rest is ignored. A character that is not a hexadecimal digit is
// std::invalid_argument.
Blocks string_to_colors(std::string_view text);

} // namespace core::pe
