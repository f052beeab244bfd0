#include "core/pe/block_text.h"

#include <array>
#include <stdexcept>

namespace core::pe {
namespace {

constexpr char DIGITS[] = "0123456789abcdef";

// The value of each byte as a hexadecimal digit; NOT_A_DIGIT for every other byte. Block texts are
// read by the thousand in every comparison task: a table and one check per block keep that cheap.
constexpr std::uint8_t NOT_A_DIGIT = 0x10;
constexpr std::array<std::uint8_t, 256> DIGIT_VALUES = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(NOT_A_DIGIT);
  for (int i = 0; i < 10; ++i)
    values[static_cast<std::size_t>('0' + i)] = static_cast<std::uint8_t>(i);
  for (int i = 0; i < 6; ++i) {
    values[static_cast<std::size_t>('a' + i)] = static_cast<std::uint8_t>(10 + i);
    values[static_cast<std::size_t>('A' + i)] = static_cast<std::uint8_t>(10 + i);
  }
  return values;
}();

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
  Blocks colors(text.size() / 6);
  const auto* digits = reinterpret_cast<const unsigned char*>(text.data());
  std::uint8_t seen = 0;
  auto byte_at = [&](std::size_t pos) {
    const std::uint8_t high = DIGIT_VALUES[digits[pos]];
    const std::uint8_t low = DIGIT_VALUES[digits[pos + 1]];
    seen |= high | low;
    return static_cast<std::uint8_t>((high << 4) | (low & 0xF));
  };
  for (std::size_t i = 0; i < colors.size(); ++i)
    colors[i] = {byte_at(6 * i), byte_at(6 * i + 2), byte_at(6 * i + 4)};
  if (seen & NOT_A_DIGIT)
    throw std::invalid_argument("block text holds a character that is not a hexadecimal digit");
  return colors;
}

} // namespace core::pe
