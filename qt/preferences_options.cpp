/*
 * Translates the typed preferences into the string-keyed options of the core, converting units,
 * types and the sense of one flag on the way.
 */
#include "qt/preferences_options.h"

#include <cstdint>
#include <utility>

#include "core/app/fennikin.h"
#include "qt/app_mode.h"
#include "qt/preferences.h"
#include "qtlib/text_conversion.h"

namespace fkqt {

// Entries are overwritten in place. The KB threshold is widened to 64 bits before multiplying: 10
// KB gives 10240 bytes, while 2097152 KB would overflow a 32-bit int.
void push_preferences_to_options(const Preferences& prefs, core::Fennikin& app) {
  core::Options& options = app.options();
  options["mix_file_kind"] = prefs.mix_file_kind;
  // The sense is inverted: filter text is escaped exactly when regular expressions are off.
  options["escape_filter_regexp"] = !prefs.use_regexp;
  options["clean_empty_dirs"] = prefs.remove_empty_folders;
  options["ignore_hardlink_matches"] = prefs.ignore_hardlink_matches;
  options["copymove_dest_type"] = prefs.destination_type;
  options["scan_type"] = static_cast<int>(prefs.get_scan_type(front_end_mode(app.app_mode())));
  options["min_match_percentage"] = prefs.filter_hardness;
  options["word_weighting"] = prefs.word_weighting;
  options["match_similar_words"] = prefs.match_similar;
  // In bytes; a threshold of 0 lets every size through.
  options["size_threshold"] =
      prefs.ignore_small_files ? std::int64_t{prefs.small_file_threshold} * 1024 : std::int64_t{0};
  // Tags keep the order of this table: with title and artist on, the list is artist, title. With
  // none on, an empty list replaces the earlier one.
  tscommon::Value::List tags;
  const std::pair<const char*, bool> scanned[] = {
      {"track", prefs.scan_tag_track}, {"artist", prefs.scan_tag_artist},
      {"album", prefs.scan_tag_album}, {"title", prefs.scan_tag_title},
      {"genre", prefs.scan_tag_genre}, {"year", prefs.scan_tag_year}};
  for (const auto& [name, on] : scanned)
    if (on)
      tags.emplace_back(std::string(name));
  options["scanned_tags"] = std::move(tags);
  options["match_scaled"] = prefs.match_scaled;
  options["picture_cache_type"] = qtlib::from_qstring(prefs.picture_cache_type);
}

} // namespace fkqt
