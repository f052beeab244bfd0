/*
 * Turns one opening of a file through TagLib into an AudioInfo. The file is refused unless TagLib
 * recognises it and audio is found in it; then the bounds, properties and tags are copied out, and
 * whatever TagLib does not give keeps its default. The extension set, built once from TagLib's own
 * list, lets callers filter by name without opening a file.
 */
#include "core/me/audio_reader.h"

#include "core/me/audio_bounds.h"
#include "core/text/text.h"

#include <audioproperties.h>
#include <fileref.h>
#include <tag.h>
#include <tfile.h>
#include <tstring.h>
#include <tstringlist.h>

#include <limits>

namespace core::me {

namespace {

std::string text(const TagLib::String& value) {
  return value.to8Bit(/*unicode=*/true);
}

} // namespace

const std::set<std::string, std::less<>>& supported_extensions() {
  static const std::set<std::string, std::less<>> extensions = [] {
    std::set<std::string, std::less<>> result;
    for (const TagLib::String& extension : TagLib::FileRef::defaultFileExtensions())
      result.insert(to_lower(text(extension)));
    return result;
  }();
  return extensions;
}

// Case matters and the dot must be gone: "mp3" is found, "MP3" and ".mp3" are not.
bool is_supported_extension(std::string_view extension) {
  return supported_extensions().contains(extension);
}

AudioInfo read_audio(const tscommon::Path& path) {
  const std::string name = path.str();
  TagLib::FileRef ref(name.c_str(), /*readAudioProperties=*/true, TagLib::AudioProperties::Average);
  if (ref.isNull())
    throw AudioReadError("not an audio file that can be read");
  TagLib::File& file = *ref.file();
  if (!detail::holds_audio(file))
    throw AudioReadError("no audio data found");

  AudioInfo info;
  if (std::optional<detail::AudioBounds> bounds = detail::audio_bounds(file)) {
    info.audio_offset = bounds->offset;
    info.audio_size = bounds->size;
  } else {
    // The offset stays 0, so this range takes in the tags too.
    info.audio_size = file.length();
  }
  if (const TagLib::AudioProperties* properties = ref.audioProperties()) {
    info.bitrate = properties->bitrate();
    info.sample_rate = properties->sampleRate();
    // Dividing by 1000.0 keeps the fraction: 215500 ms gives 215.5.
    info.duration = properties->lengthInMilliseconds() / 1000.0;
  }
  if (const TagLib::Tag* tag = ref.tag()) {
    info.artist = text(tag->artist());
    info.album = text(tag->album());
    info.title = text(tag->title());
    info.genre = text(tag->genre());
    info.comment = text(tag->comment());
    // TagLib answers 0 for a missing year; the text then stays empty instead of reading "0".
    if (tag->year() != 0)
      info.year = std::to_string(tag->year());
    info.track = tag->track();
  }
  return info;
}

} // namespace core::me
