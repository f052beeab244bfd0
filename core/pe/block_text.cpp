#include "core/pe/block_text.h"

#include <stdexcept>

namespace core::pe {
namespace {

constexpr char DIGITS[] = "0123456789abcdef";

int digit_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  throw std::invalid_argument("block text holds a character that is not a hexadecimal digit");
}

std::uint8_t byte_at(std::string_view text, std::size_t pos) {
  return static_cast<std::uint8_t>(digit_value(text[pos]) * 16 + digit_value(text[pos + 1]));
}

} // namespace

std::string colors_to_string(std::span<const Color> colors) {
  std::string text(6 * colors.size(), '0');
  std::size_t pos = 0;
  for (const Color& c : colors) {
    for (std::uint8_t channel : {c.r, c.g, c.b}) {
      text[pos++] = DIGITS[channel >> 4];
      text[pos++] = DIGITS[channel & 0xF];
    }
  }
  return text;
}

Blocks string_to_colors(std::string_view text) {
  Blocks colors;
  colors.reserve(text.size() / 6);
  for (std::size_t pos = 0; pos + 6 <= text.size(); pos += 6)
    colors.push_back({byte_at(text, pos), byte_at(text, pos + 2), byte_at(text, pos + 4)});
  return colors;
}

} // namespace core::pe
