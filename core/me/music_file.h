#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/file.h"
#include "core/grouping/group.h"
#include "core/me/audio_reader.h"

// What the Music mode adds to files: audio properties and tags read by the audio tag reader, a
// sample digest over the audio data alone, and the Music display record.
namespace core::me {

// The fields one opening of the tag reader fills.
inline constexpr std::array<std::string_view, 11> TAG_FIELDS{
    "audiosize", "bitrate", "duration", "samplerate", "artist", "album",
    "title",     "genre",   "comment",  "year",       "track"};

// What the results loader reads of each Music file up front.
inline const std::vector<std::string> METADATA_TO_READ{
    "size",   "mtime", "duration", "bitrate", "samplerate", "title",
    "artist", "album", "genre",    "year",    "track",      "comment"};

// An audio file. Its tag fields are read together, by one opening of the file, on first access
// to any of them. A file the reader cannot read warns once and answers the defaults (zeros and
// empty texts) from then on without opening the file again; it can still match by name, and by
// contents, its sample digest then being the plain sample of any file.
class MusicFile : public core::File {
public:
  using core::File::File;

  // A regular file, not a symbolic link, whose extension the tag reader knows.
  static bool can_handle(const tscommon::Path& path);
  static bool can_handle(const tscommon::Path& path, const EntryStat& stat);

  // Bytes of audio data: the whole file for formats whose audio bounds are not known.
  std::int64_t audiosize();
  int bitrate();     // kb/s
  double duration(); // seconds
  int samplerate();  // Hz
  std::string artist();
  std::string album();
  std::string title();
  std::string genre();
  std::string comment();
  std::string year();
  std::int64_t track();

  // Adds the tag fields to the base ones.
  tscommon::SortValue info_value(std::string_view field) override;
  DisplayInfo get_display_info(const Group& group, bool delta) override;
  std::string class_name() const override { return "MusicFile"; }

protected:
  void _read_info(std::string_view field) override;
  std::vector<std::string> info_fields() const override;
  // The audio data, so that two files with the same audio and different tags have equal sample
  // digests.
  std::pair<std::int64_t, std::int64_t> _get_sha256partial_offset_and_size() const override;

private:
  // Reads the tag fields unless they were read or found unreadable; answers them when read.
  const AudioInfo* audio();

  std::optional<AudioInfo> audio_;
  // The reader failed once: its defaults stand, and the file is not opened again.
  bool unreadable_ = false;
};

FileClass file_class(); // core::me::MusicFile

} // namespace core::me
