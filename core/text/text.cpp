#include "core/text/text.h"

#include <cctype>
#include <utf8proc.h>

namespace core {

std::string to_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // ASCII, the whole of most names, is lowered byte by byte; decoding starts at the first byte
  // beyond it.
  std::size_t ascii = 0;
  for (; ascii < text.size(); ++ascii) {
    const auto byte = static_cast<unsigned char>(text[ascii]);
    if (byte >= 0x80)
      break;
    out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
  }
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + ascii);
  utf8proc_ssize_t remaining = static_cast<utf8proc_ssize_t>(text.size() - ascii);
  while (remaining > 0) {
    utf8proc_int32_t code = 0;
    utf8proc_ssize_t used = utf8proc_iterate(bytes, remaining, &code);
    if (used <= 0) {
      // Not UTF-8: lower the byte as ASCII and keep it otherwise.
      unsigned char byte = *bytes;
      out += static_cast<char>(byte < 0x80 ? std::tolower(byte) : byte);
      ++bytes;
      --remaining;
      continue;
    }
    utf8proc_uint8_t encoded[4];
    utf8proc_ssize_t length = utf8proc_encode_char(utf8proc_tolower(code), encoded);
    out.append(reinterpret_cast<const char*>(encoded), static_cast<size_t>(length));
    bytes += used;
    remaining -= used;
  }
  return out;
}

} // namespace core
