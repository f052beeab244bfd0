#pragma once

#include <cstdint>
#include <string>

namespace core::pe {

// The name of a TIFF or EXIF tag: its name in the tag table, or "0x" and the number in four
// upper-case hexadecimal digits when the table does not know it (GPS and interoperability tags).
std::string exif_tag_name(std::uint16_t tag);

} // namespace core::pe
