/*
 * Defines, for each application mode, which columns the result table has, in what order, and which
 * of them can show differences from the reference. Each layout pairs a list of columns with a set
 * of names. The two are tied only by spelling, so a name in the set must equal that of a column in
 * the list to have an effect. Titles are translated while a layout is built, so a layout keeps the
 * language in use at that moment.
 */
#include "core/gui/result_table_layout.h"

#include <string_view>

#include "tscommon/translation.h"

namespace core::gui {
namespace {

using tscommon::gui::Column;

// An empty title, as the check-mark column has, skips translation and stays empty.
Column column(std::string_view name, std::string_view title, bool visible, bool optional) {
  return Column(std::string(name), title.empty() ? std::string() : tscommon::tr(title, "columns"),
                visible, optional);
}

// Only size and modification time take part in delta values here; the match percentage and the
// duplicate count stay plain.
ResultTableLayout standard_layout() {
  return {{column("marked", "", true, false), column("name", "Filename", true, false),
           column("folder_path", "Folder", true, true), column("size", "Size (KB)", true, true),
           column("extension", "Kind", false, true), column("mtime", "Modification", false, true),
           column("percentage", "Match %", true, true), column("words", "Words Used", false, true),
           column("dupe_count", "Dupe Count", false, true)},
          {"size", "mtime"}};
}

// Seven of the 19 columns start visible; the folder is hidden here, unlike in the other two
// layouts. The size title says MB where the others say KB, but it is only a label: the cell text
// has to be made in that unit elsewhere.
ResultTableLayout music_layout() {
  return {{column("marked", "", true, false), column("name", "Filename", true, false),
           column("folder_path", "Folder", false, true), column("size", "Size (MB)", true, true),
           column("duration", "Time", true, true), column("bitrate", "Bitrate", true, true),
           column("samplerate", "Sample Rate", false, true),
           column("extension", "Kind", true, true), column("mtime", "Modification", false, true),
           column("title", "Title", false, true), column("artist", "Artist", false, true),
           column("album", "Album", false, true), column("genre", "Genre", false, true),
           column("year", "Year", false, true), column("track", "Track Number", false, true),
           column("comment", "Comment", false, true), column("percentage", "Match %", true, true),
           column("words", "Words Used", false, true),
           column("dupe_count", "Dupe Count", false, true)},
          {"size", "duration", "bitrate", "samplerate", "mtime"}};
}

// Has no column for the words used, unlike the other two. Dimensions join the delta columns, while
// the EXIF timestamp does not, although the modification time does.
ResultTableLayout picture_layout() {
  return {{column("marked", "", true, false), column("name", "Filename", true, false),
           column("folder_path", "Folder", true, true), column("size", "Size (KB)", true, true),
           column("extension", "Kind", false, true), column("dimensions", "Dimensions", true, true),
           column("exif_timestamp", "EXIF Timestamp", false, true),
           column("mtime", "Modification", false, true),
           column("percentage", "Match %", true, true),
           column("dupe_count", "Dupe Count", false, true)},
          {"size", "dimensions", "mtime"}};
}

} // namespace

ResultTableLayout result_table_layout(AppMode mode) {
  switch (mode) {
  case AppMode::Standard:
    return standard_layout();
  case AppMode::Music:
    return music_layout();
  case AppMode::Picture:
    return picture_layout();
  }
  // Reached only by a value outside the three modes, which then gets the standard columns.
  return standard_layout();
}

} // namespace core::gui
