#pragma once

#include <cstdint>
#include <optional>

namespace TagLib {
class File;
}

// Where the audio data of an opened audio file lies, for the formats that tell it. Only the
// reader uses this.
namespace core::me::detail {

struct AudioBounds {
  std::int64_t offset = 0;
  std::int64_t size = 0;
};

// The exact bounds of the audio data of MPEG (after an ID3v2 tag, before APE and ID3v1 tags),
// FLAC (after its metadata blocks, before an ID3v1 tag), Ogg Vorbis, Opus, Speex and FLAC (from
// the first page after the codec's header packets), MP4 (the data of the first "mdat" atom), WAV
// (the "data" chunk) and AIFF (the sound data of the "SSND" chunk); absent for other formats and
// for files whose layout is not what their format says. Reads through the opened file itself, so
// that the file is opened once.
std::optional<AudioBounds> audio_bounds(TagLib::File& file);

// Whether the opened file holds any audio: several formats without a signature (MPEG, WAV, AIFF,
// APE, WavPack, TrueAudio) open whatever the file holds, a tag alone, a text or zeros, and only
// the audio properties they then find (none, or no sample rate) tell them from audio.
bool holds_audio(TagLib::File& file);

} // namespace core::me::detail
