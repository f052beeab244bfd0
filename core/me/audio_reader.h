#pragma once

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tscommon/path.h"

// The audio tag reader of the Music mode: which files it reads, and what one opening of a file
// tells: where its audio data lies, its audio properties and its tags. Built on TagLib, which no
// other file includes.
namespace core::me {

// What one opening of an audio file gives. Texts are UTF-8; numbers that a file does not give
// are 0 and texts it does not give are empty.
struct AudioInfo {
  // Where the audio data starts and how many bytes it has, tags excluded; the whole file for
  // formats whose audio bounds are not known.
  std::int64_t audio_offset = 0;
  std::int64_t audio_size = 0;
  int bitrate = 0;     // kb/s
  int sample_rate = 0; // Hz
  double duration = 0; // seconds
  std::string artist;
  std::string album;
  std::string title;
  std::string genre;
  std::string comment;
  std::string year;
  std::int64_t track = 0;
};

// A file the reader cannot read as audio: not audio, truncated before its first audio data,
// empty, or unreadable.
class AudioReadError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The lower-case extensions, without the dot, of the formats the reader knows.
const std::set<std::string, std::less<>>& supported_extensions();

bool is_supported_extension(std::string_view extension);

// Opens the file once and reads everything of AudioInfo. Throws AudioReadError.
AudioInfo read_audio(const tscommon::Path& path);

} // namespace core::me
