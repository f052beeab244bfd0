#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace tscommon::gui {

// One column of a table. A table class defines its columns by name, title, visibility and
// whether the user may hide them; the column set of each table keeps its own copies and
// maintains their positions and widths.
struct Column {
  explicit Column(std::string id, std::string title = {}, bool shown = true, bool hideable = false)
      : name(std::move(id)), display(std::move(title)), visible(shown), default_visible(shown),
        optional(hideable) {}

  // The identifier, which is the name of the row value the column shows.
  std::string name;
  // The title.
  std::string display;
  // Position among the table's column definitions (fixed).
  std::size_t logical_index = 0;
  // Position on screen.
  std::size_t ordered_index = 0;
  // In pixels; 0 means that the default width applies.
  int width = 0;
  // 0 until the toolkit side sets it.
  int default_width = 0;
  bool visible;
  bool default_visible;
  // Whether the user may hide the column; only optional columns appear in the column menu.
  bool optional;
};

} // namespace tscommon::gui
