/*
 * Adapts the general scanner to music by giving it the list of scan types, a sort key and the text
 * of a tag. The key and the tag text come from MusicFile getters, so asking for them may open the
 * file.
 */
#include "core/me/scanner_me.h"

#include "core/me/music_file.h"
#include "tscommon/translation.h"

namespace core::me {

std::vector<ScanOption> ScannerME::scan_options() {
  return {
      {ScanType::Filename, tscommon::tr("Filename")},
      {ScanType::Fields, tscommon::tr("Filename - Fields")},
      {ScanType::FieldsNoOrder, tscommon::tr("Filename - Fields (No Order)")},
      {ScanType::Tag, tscommon::tr("Tags")},
      {ScanType::Contents, tscommon::tr("Contents")},
  };
}

// Negation puts the best copy first in ascending order: {-320, -5000000} comes before {-192,
// -9000000}, and size decides between equal bit rates.
tscommon::SortValue ScannerME::_key_func(File& file) const {
  auto* music = dynamic_cast<MusicFile*>(&file);
  const std::int64_t bitrate = music ? music->bitrate() : 0;
  return std::vector<tscommon::SortValue>{-bitrate, -file.size()};
}

std::string ScannerME::_tag_text(File& file, std::string_view tag) const {
  auto* music = dynamic_cast<MusicFile*>(&file);
  if (!music)
    return {};
  // A missing track number gives "0", not an empty text as the other tags do.
  if (tag == "track")
    return std::to_string(music->track());
  if (tag == "artist")
    return music->artist();
  if (tag == "album")
    return music->album();
  if (tag == "title")
    return music->title();
  if (tag == "genre")
    return music->genre();
  if (tag == "year")
    return music->year();
  return {};
}

} // namespace core::me
