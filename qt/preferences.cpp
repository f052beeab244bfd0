/*
 * Maps the preference fields to keys in the settings store. Tables pair a key with a pointer to a
 * member, and loading and saving walk the same tables, so the two stay in step. reset() gives the
 * fields their defaults, which then serve as fallbacks when _load_values reads the store. Values
 * with rules of their own, such as the language and the picture cache type, are checked apart from
 * the tables. The scan type has no field here: it is read from and written to the store on each
 * call, under one key per mode.
 */
#include "qt/preferences.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>

#include <QFontInfo>
#include <QGuiApplication>
#include <QRegularExpression>

#include "qtlib/text_conversion.h"
#include "tscommon/platform.h"
#include "tscommon/translation.h"

namespace fkqt {
namespace {

using core::ScanType;

struct BoolKey {
  const char* key;
  bool Preferences::*field;
};

// `min` and `max` are handed to get_int as the accepted range on loading; saving writes the field
// without checking it.
struct IntKey {
  const char* key;
  int Preferences::*field;
  int min;
  int max;
};

struct ColorKey {
  const char* key;
  QColor Preferences::*field;
};

// The field is optional: no value means that no geometry is known for the window.
struct RectKey {
  const char* key;
  std::optional<QRect> Preferences::*field;
};

struct ListKey {
  const char* key;
  QStringList Preferences::*field;
};

// The strings are the names under which values are stored, so renaming one loses the stored value
// and brings back the default. A new switch needs its field, a default in reset() and a row here.
constexpr std::array BOOL_KEYS{
    BoolKey{"MixFileKind", &Preferences::mix_file_kind},
    BoolKey{"IgnoreHardlinkMatches", &Preferences::ignore_hardlink_matches},
    BoolKey{"UseRegexp", &Preferences::use_regexp},
    BoolKey{"RemoveEmptyFolders", &Preferences::remove_empty_folders},
    BoolKey{"DebugMode", &Preferences::debug_mode},
    BoolKey{"ReferenceBoldFont", &Preferences::reference_bold_font},
    BoolKey{"DetailsDialogTitleBarEnabled", &Preferences::details_dialog_titlebar_enabled},
    BoolKey{"DetailsDialogVerticalTitleBar", &Preferences::details_dialog_vertical_titlebar},
    BoolKey{"DetailsDialogOverrideThemeIcons", &Preferences::details_dialog_override_theme_icons},
    BoolKey{"DetailsDialogViewersShowScrollbars",
            &Preferences::details_dialog_viewers_show_scrollbars},
    BoolKey{"ResultWindowIsMaximized", &Preferences::resultWindowIsMaximized},
    BoolKey{"MainWindowIsMaximized", &Preferences::mainWindowIsMaximized},
    BoolKey{"TabsDefaultPosition", &Preferences::tabs_default_pos},
    BoolKey{"WordWeighting", &Preferences::word_weighting},
    BoolKey{"MatchSimilar", &Preferences::match_similar},
    BoolKey{"IgnoreSmallFiles", &Preferences::ignore_small_files},
    BoolKey{"ScanTagTrack", &Preferences::scan_tag_track},
    BoolKey{"ScanTagArtist", &Preferences::scan_tag_artist},
    BoolKey{"ScanTagAlbum", &Preferences::scan_tag_album},
    BoolKey{"ScanTagTitle", &Preferences::scan_tag_title},
    BoolKey{"ScanTagGenre", &Preferences::scan_tag_genre},
    BoolKey{"ScanTagYear", &Preferences::scan_tag_year},
    BoolKey{"MatchScaled", &Preferences::match_scaled},
};

// Stands for "no upper limit" in the ranges.
constexpr int INT_MAX_VALUE = std::numeric_limits<int>::max();

constexpr std::array INT_KEYS{
    IntKey{"FilterHardness", &Preferences::filter_hardness, 1, 100},
    IntKey{"DestinationType", &Preferences::destination_type, 0, 2},
    IntKey{"TableFontSize", &Preferences::tableFontSize, 1, INT_MAX_VALUE},
    IntKey{"SmallFileThreshold", &Preferences::small_file_threshold, 0, INT_MAX_VALUE},
};

constexpr std::array COLOR_KEYS{
    ColorKey{"DetailsTableDeltaForegroundColor",
             &Preferences::details_table_delta_foreground_color},
    ColorKey{"ResultTableRefForegroundColor", &Preferences::result_table_ref_foreground_color},
    ColorKey{"ResultTableRefBackgroundColor", &Preferences::result_table_ref_background_color},
    ColorKey{"ResultTableDeltaForegroundColor", &Preferences::result_table_delta_foreground_color},
};

constexpr std::array RECT_KEYS{
    RectKey{"ResultWindowRect", &Preferences::resultWindowRect},
    RectKey{"MainWindowRect", &Preferences::mainWindowRect},
    RectKey{"DirectoriesWindowRect", &Preferences::directoriesWindowRect},
};

constexpr std::array LIST_KEYS{
    ListKey{"RecentResults", &Preferences::recentResults},
    ListKey{"RecentFolders", &Preferences::recentFolders},
};

const char* const CUSTOM_COMMAND = "CustomCommand";
const char* const LANGUAGE = "Language";
const char* const PICTURE_CACHE_TYPE = "PictureCacheType";

// The scan types each mode offers, its default first.
std::span<const ScanType> mode_scan_types(AppMode mode) {
  // Static, because the returned span only points at the array and must stay valid after the
  // return.
  static constexpr std::array STANDARD{ScanType::Contents, ScanType::Filename, ScanType::Folders};
  static constexpr std::array MUSIC{ScanType::Tag, ScanType::Filename, ScanType::Fields,
                                    ScanType::FieldsNoOrder, ScanType::Contents};
  static constexpr std::array PICTURE{ScanType::FuzzyBlock, ScanType::ExifTimestamp};
  switch (mode) {
  case AppMode::Standard:
    return STANDARD;
  case AppMode::Music:
    return MUSIC;
  case AppMode::Picture:
    return PICTURE;
  }
  // Reached only by a value outside the enumeration; it is treated as the standard mode, as in
  // scan_type_key.
  return STANDARD;
}

QString scan_type_key(AppMode mode) {
  switch (mode) {
  case AppMode::Standard:
    return QStringLiteral("ScanTypeStandard");
  case AppMode::Music:
    return QStringLiteral("ScanTypeMusic");
  case AppMode::Picture:
    return QStringLiteral("ScanTypePicture");
  }
  return QStringLiteral("ScanTypeStandard");
}

// The language code names a catalogue folder at start-up, so it may hold nothing that walks
// elsewhere in the file system.
bool is_language_code(const QString& code) {
  // Letters, digits, underscore and hyphen pass, so "pt_BR" is accepted while "../x" fails on its
  // dots and slash. The empty string passes too; _load_values replaces it with the default
  // language.
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]*$"));
  return pattern.match(code).hasMatch();
}

// Empty when no installed language is reported.
QString default_language() {
  const auto installed = tscommon::installed_lang();
  return installed ? qtlib::to_qstring(*installed) : QString();
}

} // namespace

// Sets the defaults without reading the store.
Preferences::Preferences() {
  reset();
}

// Changes the fields alone and writes nothing. The scan types are not reset, since they exist only
// in the store.
void Preferences::reset() {
  filter_hardness = 95;
  mix_file_kind = true;
  ignore_hardlink_matches = false;
  use_regexp = false;
  remove_empty_folders = false;
  debug_mode = false;
  destination_type = 1;
  custom_command.clear();
  language = default_language();
  // QFontInfo reports the size of the font really in use, whereas QFont::pointSize() gives -1 for
  // a font set in pixels.
  tableFontSize = QFontInfo(QGuiApplication::font()).pointSize();
  reference_bold_font = true;
  details_dialog_titlebar_enabled = true;
  details_dialog_vertical_titlebar = true;
  details_dialog_override_theme_icons = true;
  details_dialog_viewers_show_scrollbars = true;
  details_table_delta_foreground_color = QColor(250, 20, 20);
  // Light blue on a dark grey, and a deep orange for differences: readable on the light and on the
  // dark palettes alike.
  result_table_ref_foreground_color = QColor(140, 190, 255);
  result_table_ref_background_color = QColor(60, 60, 60);
  result_table_delta_foreground_color = QColor(230, 110, 0);
  resultWindowIsMaximized = false;
  resultWindowRect.reset();
  mainWindowIsMaximized = false;
  mainWindowRect.reset();
  directoriesWindowRect.reset();
  recentResults.clear();
  recentFolders.clear();
  tabs_default_pos = true;
  word_weighting = true;
  match_similar = false;
  ignore_small_files = true;
  small_file_threshold = 10;
  scan_tag_track = false;
  scan_tag_artist = true;
  scan_tag_album = true;
  scan_tag_title = true;
  scan_tag_genre = false;
  scan_tag_year = false;
  match_scaled = false;
  picture_cache_type = QStringLiteral("sqlite");
}

// Passes each field's present value as the fallback for most keys, so a missing entry leaves the
// field as it was. Calling it right after reset() therefore gives stored values over defaults.
void Preferences::_load_values() {
  for (const auto& [key, field] : BOOL_KEYS)
    this->*field = get_bool(key, this->*field);
  for (const auto& [key, field, min, max] : INT_KEYS)
    this->*field = get_int(key, this->*field, min, max);
  for (const auto& [key, field] : COLOR_KEYS)
    this->*field = get_color(key, this->*field);
  for (const auto& [key, field] : RECT_KEYS)
    this->*field = get_rect(key, this->*field);
  // The lists take no fallback: whatever get_text_list returns replaces the current list.
  for (const auto& [key, field] : LIST_KEYS)
    this->*field = get_text_list(key);
  custom_command = get_text(CUSTOM_COMMAND, custom_command);
  // A stored code that fails the check is ignored and the present language stays.
  if (const QString stored = get_text(LANGUAGE, language); is_language_code(stored))
    language = stored;
  // Any text but these two names leaves the present cache type in place.
  if (const QString stored = get_text(PICTURE_CACHE_TYPE, picture_cache_type);
      stored == QLatin1String("sqlite") || stored == QLatin1String("shelve"))
    picture_cache_type = stored;
  // Comes after the stored code is taken over, because an empty code passes the check above.
  if (language.isEmpty())
    language = default_language();
  // Outside Linux the stored choice is overruled after loading, so the next save writes true
  // there.
  if constexpr (!tscommon::ISLINUX)
    details_dialog_override_theme_icons = true;
}

void Preferences::_save_values() {
  for (const auto& [key, field] : BOOL_KEYS)
    set_value(key, this->*field);
  // The range is unpacked only because a structured binding must name every member.
  for (const auto& [key, field, min, max] : INT_KEYS)
    set_value(key, this->*field);
  for (const auto& [key, field] : COLOR_KEYS)
    set_value(key, this->*field);
  // Rectangles go through set_rect, since the field may hold no value.
  for (const auto& [key, field] : RECT_KEYS)
    set_rect(key, this->*field);
  for (const auto& [key, field] : LIST_KEYS)
    set_value(key, this->*field);
  set_value(CUSTOM_COMMAND, custom_command);
  set_value(LANGUAGE, language);
  set_value(PICTURE_CACHE_TYPE, picture_cache_type);
}

// The range given to get_int only rules out negative numbers; the search decides whether the mode
// offers the type. If the standard mode's key holds the number of ScanType::Tag, the search fails
// and the result is Contents, the first in its list.
core::ScanType Preferences::get_scan_type(AppMode mode) const {
  const auto allowed = mode_scan_types(mode);
  const int stored =
      get_int(scan_type_key(mode), static_cast<int>(allowed.front()), 0, INT_MAX_VALUE);
  const auto found = std::find_if(allowed.begin(), allowed.end(), [stored](ScanType type) {
    return static_cast<int>(type) == stored;
  });
  return found != allowed.end() ? *found : allowed.front();
}

// Stores the number without checking that the mode offers the type; get_scan_type makes that check
// when reading.
void Preferences::set_scan_type(AppMode mode, core::ScanType scan_type) {
  set_value(scan_type_key(mode), static_cast<int>(scan_type));
}

} // namespace fkqt
