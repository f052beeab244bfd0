#pragma once

#include <optional>

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

#include "core/scan/scan_type.h"
#include "qt/app_mode.h"
#include "qtlib/preferences.h"

namespace fkqt {

// The application's preferences: one typed field per setting, with its key in the store and its
// default. A fresh object holds the defaults; load() replaces each with the stored value, or keeps
// the default for a key that is absent, of the wrong type or out of range.
class Preferences : public qtlib::Preferences {
public:
  Preferences();

  void reset() override;

  // The scan type stored for `mode`; the mode's default when none is stored or when the stored
  // number is not one of that mode's scan types.
  core::ScanType get_scan_type(AppMode mode) const;
  // Written to the store at once.
  void set_scan_type(AppMode mode, core::ScanType scan_type);

  // Minimum match percentage, 1 to 100.
  int filter_hardness = 0;
  bool mix_file_kind = false;
  bool ignore_hardlink_matches = false;
  bool use_regexp = false;
  bool remove_empty_folders = false;
  // Debug-level logging from the next start on.
  bool debug_mode = false;
  // Copy and move destination layout: 0 direct, 1 relative path, 2 absolute path.
  int destination_type = 0;
  QString custom_command;
  // A language code; empty for the system's language.
  QString language;
  // Point size of the results and exclusion tables.
  int tableFontSize = 0;
  bool reference_bold_font = false;
  bool details_dialog_titlebar_enabled = false;
  bool details_dialog_vertical_titlebar = false;
  // Only Linux offers the choice; elsewhere load() leaves it on.
  bool details_dialog_override_theme_icons = false;
  bool details_dialog_viewers_show_scrollbars = false;
  QColor details_table_delta_foreground_color;
  QColor result_table_ref_foreground_color;
  QColor result_table_ref_background_color;
  QColor result_table_delta_foreground_color;
  bool resultWindowIsMaximized = false;
  std::optional<QRect> resultWindowRect;
  bool mainWindowIsMaximized = false;
  std::optional<QRect> mainWindowRect;
  std::optional<QRect> directoriesWindowRect;
  // Newest first.
  QStringList recentResults;
  QStringList recentFolders;
  // true: the tab widget below the menu bar; false: the tab bar beside it.
  bool tabs_default_pos = false;
  bool word_weighting = false;
  bool match_similar = false;
  bool ignore_small_files = false;
  // In KB; files smaller than this are left out while ignore_small_files is on.
  int small_file_threshold = 0;
  bool scan_tag_track = false;
  bool scan_tag_artist = false;
  bool scan_tag_album = false;
  bool scan_tag_title = false;
  bool scan_tag_genre = false;
  bool scan_tag_year = false;
  bool match_scaled = false;
  // "sqlite" or "shelve".
  QString picture_cache_type;

protected:
  void _load_values() override;
  void _save_values() override;
};

} // namespace fkqt
