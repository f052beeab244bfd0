/*
 * Builds the set of choices that an application mode imposes on scans, loaded files and table
 * columns. mode_profile() picks a builder, which fills a new record on each call, so a caller may
 * change its copy freely. The picture profile also depends on the class stored by
 * set_picture_file_class(), and a profile taken before that call stays without a scanner.
 */
#include "core/app/mode_profile.h"

#include <optional>
#include <utility>

#include "core/me/music_file.h"
#include "core/me/scanner_me.h"
#include "core/pe/photo.h"
#include "core/pe/scanner_pe.h"
#include "core/se/file.h"
#include "core/se/scanner_se.h"

namespace core {
namespace {

// A function-local static is created on first use, so it does not depend on the initialization
// order of other source files. The setter and the picture builder share it through the returned
// reference.
std::optional<FileClass>& picture_file_class() {
  static std::optional<FileClass> installed;
  return installed;
}

ModeProfile standard_profile() {
  ModeProfile profile;
  profile.fileclasses = {se::file_class()};
  profile.make_scanner = [] { return std::make_unique<se::ScannerSE>(); };
  profile.metadata_to_read = {"size", "mtime"};
  profile.columns = {"marked", "name",       "folder_path", "size",      "extension",
                     "mtime",  "percentage", "words",       "dupe_count"};
  profile.sort_rules.delta_columns = {"size", "mtime"};
  return profile;
}

ModeProfile music_profile() {
  ModeProfile profile;
  profile.fileclasses = {me::file_class()};
  profile.make_scanner = [] { return std::make_unique<me::ScannerME>(); };
  profile.metadata_to_read = me::METADATA_TO_READ;
  profile.columns = {"marked",  "name",       "folder_path", "size",      "duration",
                     "bitrate", "samplerate", "extension",   "mtime",     "title",
                     "artist",  "album",      "genre",       "year",      "track",
                     "comment", "percentage", "words",       "dupe_count"};
  profile.sort_rules.folder_path_as_text = true;
  profile.sort_rules.delta_columns = {"size", "duration", "bitrate", "samplerate", "mtime"};
  return profile;
}

ModeProfile picture_profile() {
  ModeProfile profile;
  // Until a class is installed, the class list stays empty and `make_scanner` null, while the
  // columns and sort rules below are filled in regardless.
  if (picture_file_class()) {
    profile.fileclasses = {*picture_file_class()};
    profile.make_scanner = [] { return std::make_unique<pe::ScannerPE>(); };
  }
  profile.metadata_to_read = {"size", "mtime", "dimensions", "exif_timestamp"};
  profile.columns = {"marked",     "name",           "folder_path", "size",       "extension",
                     "dimensions", "exif_timestamp", "mtime",       "percentage", "dupe_count"};
  profile.sort_rules.folder_path_as_text = true;
  profile.sort_rules.delta_columns = {"size", "dimensions", "mtime"};
  // Of the three profiles only this one has "dimensions" among its delta columns, so only this one
  // supplies the function for it.
  profile.sort_rules.delta_dimensions = &pe::delta_dimensions_value;
  return profile;
}

} // namespace

ModeProfile mode_profile(AppMode mode) {
  switch (mode) {
  case AppMode::Standard:
    return standard_profile();
  case AppMode::Music:
    return music_profile();
  case AppMode::Picture:
    return picture_profile();
  }
  return standard_profile();
}

void set_picture_file_class(FileClass fileclass) {
  picture_file_class() = std::move(fileclass);
}

} // namespace core
