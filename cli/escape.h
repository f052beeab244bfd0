#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cli {

// The length of the well-formed UTF-8 sequence that starts at `text[at]`; 0 when none does (a
// stray continuation byte, a truncated or overlong sequence, a surrogate, a code point past
// U+10FFFF).
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);

// Appends `text` as a JSON string, losing nothing: each byte that is not part of well-formed
// UTF-8 becomes the escape \udcXX (XX the byte), the convention of Python's surrogateescape, so
// that a reader gets the file name's bytes back with os.fsencode(json.loads(...)).
void append_json_string(std::string& out, std::string_view text);

// `text` safe to show on a terminal, one line: control characters (C0, DEL and C1), backslashes
// and bytes that are not well-formed UTF-8 are written C-style ("\n", "\t", "\x1b", "\xff",
// "\\"); everything else as it is.
std::string terminal_text(std::string_view text);

} // namespace cli
