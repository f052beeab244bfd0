/*
 * Loads the audio information of a file on demand and serves it to sorting, display and the sample
 * digest. Each getter goes through audio(), which hands the base class's read_field a tag field
 * name; the reading itself happens in _read_info, which fills audio_ in one go or sets
 * unreadable_. Those two members are the whole state: once either is set the outcome is settled,
 * and a null from audio() makes the getters answer zeros or empty texts.
 */
#include "core/me/music_file.h"

#include "core/text/text.h"
#include "tscommon/format.h"

#include <algorithm>

namespace core::me {

namespace {

bool is_tag_field(std::string_view field) {
  return std::find(TAG_FIELDS.begin(), TAG_FIELDS.end(), field) != TAG_FIELDS.end();
}

// Takes what follows the last dot, in lower case as the supported set needs: "Live.2.FLAC" gives
// "flac". A name without a dot, or ending in one, gives an empty text.
std::string extension_of(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : to_lower(name.substr(dot + 1));
}

} // namespace

bool MusicFile::can_handle(const tscommon::Path& path) {
  std::optional<EntryStat> stat = entry_stat(path);
  return stat && can_handle(path, *stat);
}

bool MusicFile::can_handle(const tscommon::Path& path, const EntryStat& stat) {
  return core::File::can_handle(path, stat) && is_supported_extension(extension_of(path.name()));
}

// One field name stands for all of them, since _read_info fills every tag field at once. The
// second argument says whether the outcome is already settled, by success or by failure. The
// pointer leads into audio_ and is not the caller's to keep beyond this object.
const AudioInfo* MusicFile::audio() {
  read_field("audiosize", audio_.has_value() || unreadable_);
  return audio_ ? &*audio_ : nullptr;
}

std::int64_t MusicFile::audiosize() {
  const AudioInfo* info = audio();
  return info ? info->audio_size : 0;
}

int MusicFile::bitrate() {
  const AudioInfo* info = audio();
  return info ? info->bitrate : 0;
}

double MusicFile::duration() {
  const AudioInfo* info = audio();
  return info ? info->duration : 0;
}

int MusicFile::samplerate() {
  const AudioInfo* info = audio();
  return info ? info->sample_rate : 0;
}

std::string MusicFile::artist() {
  const AudioInfo* info = audio();
  return info ? info->artist : std::string();
}

std::string MusicFile::album() {
  const AudioInfo* info = audio();
  return info ? info->album : std::string();
}

std::string MusicFile::title() {
  const AudioInfo* info = audio();
  return info ? info->title : std::string();
}

std::string MusicFile::genre() {
  const AudioInfo* info = audio();
  return info ? info->genre : std::string();
}

std::string MusicFile::comment() {
  const AudioInfo* info = audio();
  return info ? info->comment : std::string();
}

std::string MusicFile::year() {
  const AudioInfo* info = audio();
  return info ? info->year : std::string();
}

std::int64_t MusicFile::track() {
  const AudioInfo* info = audio();
  return info ? info->track : 0;
}

tscommon::SortValue MusicFile::info_value(std::string_view field) {
  if (!is_tag_field(field))
    return core::File::info_value(field);
  if (field == "audiosize")
    return audiosize();
  if (field == "bitrate")
    return bitrate();
  if (field == "duration")
    return duration();
  if (field == "samplerate")
    return samplerate();
  if (field == "artist")
    return artist();
  if (field == "album")
    return album();
  if (field == "title")
    return title();
  if (field == "genre")
    return genre();
  if (field == "comment")
    return comment();
  if (field == "year")
    return year();
  // Track is the one tag field left here. A name added to TAG_FIELDS without a branch above would
  // be answered with the track number.
  return track();
}

// The numbers are taken into signed locals first because delta mode turns them into differences
// from the group's reference: 192 kb/s against a reference of 320 shows as -128. Texts and the
// track number are shown as they are in both modes.
DisplayInfo MusicFile::get_display_info(const Group& group, bool delta) {
  std::int64_t size = this->size();
  double duration = this->duration();
  std::int64_t bitrate = this->bitrate();
  std::int64_t samplerate = this->samplerate();
  double mtime = this->mtime();
  int percentage = 0;
  std::int64_t dupe_count = 0;
  const std::optional<Match> match = group.get_match_of(*this);
  if (match) {
    percentage = match->percentage;
    if (delta) {
      const FilePtr ref = group.ref();
      size -= ref->size();
      mtime -= ref->mtime();
      // A reference of another class has no audio fields: it counts as their defaults.
      if (auto* music_ref = dynamic_cast<MusicFile*>(ref.get())) {
        duration -= music_ref->duration();
        bitrate -= music_ref->bitrate();
        samplerate -= music_ref->samplerate();
      }
    }
  } else {
    // Without a match for this file in the group, the row shows the group's own percentage and its
    // number of duplicates.
    percentage = group.percentage();
    dupe_count = static_cast<std::int64_t>(group.dupes().size());
  }
  return {
      {"name", std::string(name())},
      {"folder_path", folder_path().str()},
      {"size", tscommon::format_size(static_cast<double>(size), /*decimal=*/2, /*forcepower=*/2,
                                     /*showdesc=*/false)},
      {"duration", tscommon::format_time(duration, /*with_hours=*/false)},
      {"bitrate", std::to_string(bitrate)},
      {"samplerate", std::to_string(samplerate)},
      {"extension", extension()},
      {"mtime", tscommon::format_timestamp(mtime, delta && match)},
      {"title", title()},
      {"artist", artist()},
      {"album", album()},
      {"genre", genre()},
      {"year", year()},
      {"track", std::to_string(track())},
      {"comment", comment()},
      {"percentage", tscommon::format_perc(percentage)},
      {"words", words ? tscommon::format_words(*words) : std::string()},
      {"dupe_count", tscommon::format_dupe_count(dupe_count)},
  };
}

// Any tag field loads the whole set; other fields go on to the base class.
void MusicFile::_read_info(std::string_view field) {
  if (is_tag_field(field)) {
    if (unreadable_)
      return;
    try {
      // When read_audio throws, nothing is assigned and audio_ stays empty.
      audio_ = read_audio(path());
    } catch (const AudioReadError&) {
      // Set before rethrowing, so that a later access finds the outcome settled and does not open
      // the file again.
      unreadable_ = true;
      throw;
    }
    return;
  }
  // The sample's bounds come from the reader; a file it cannot read warns there, once.
  if (field == "sha256partial")
    audio();
  core::File::_read_info(field);
}

std::vector<std::string> MusicFile::info_fields() const {
  std::vector<std::string> fields = core::File::info_fields();
  fields.insert(fields.end(), TAG_FIELDS.begin(), TAG_FIELDS.end());
  return fields;
}

// Being const, this cannot load the tags itself: it relies on _read_info calling audio() before
// the base class computes the sample. With audio_ empty the base range applies.
std::pair<std::int64_t, std::int64_t> MusicFile::_get_sha256partial_offset_and_size() const {
  if (!audio_)
    return core::File::_get_sha256partial_offset_and_size();
  return {audio_->audio_offset, audio_->audio_size};
}

FileClass file_class() {
  return {"MusicFile", &MusicFile::can_handle,
          [](tscommon::Path path) -> std::shared_ptr<core::File> {
            return std::make_shared<MusicFile>(std::move(path));
          }};
}

} // namespace core::me
