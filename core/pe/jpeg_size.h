#pragma once

#include <optional>
#include <span>

#include "core/pe/picture.h"

namespace core::pe {

// The width and height stored in the frame header of a JPEG, found by walking its markers up to
// the first scan without decoding anything. Absent whenever the decoder might see it otherwise:
// bytes that are no JPEG, headers cut or malformed before the first scan, no frame header or two
// of them, a height left to a later marker, a precision other than 8 bits, a component count other
// than 1, 3 or 4, sides beyond what the decoder accepts, or a frame coded otherwise than baseline,
// extended or progressive Huffman. The caller then asks the decoder.
std::optional<Dimensions> jpeg_frame_size(std::span<const unsigned char> bytes);

// The same for an open file, read from its start with positioned reads (its position stays
// unchanged); a read that fails counts as the end of the file.
std::optional<Dimensions> jpeg_frame_size(int fd);

} // namespace core::pe
