/*
 * Hands the shared results model this mode's columns, each a name with its default width.
 */
#include "qt/se/results_model.h"

namespace fkqt::se {

namespace {

// Default widths in pixels.
const std::vector<qtlib::Column>& columnSpecs() {
  // Built on the first call and kept until the program exits, so the returned reference stays
  // valid for models made later.
  static const std::vector<qtlib::Column> specs = {
      resultsColumn("marked", 30),       resultsColumn("name", 200),
      resultsColumn("folder_path", 180), resultsColumn("size", 60),
      resultsColumn("extension", 40),    resultsColumn("mtime", 120),
      resultsColumn("percentage", 60),   resultsColumn("words", 120),
      resultsColumn("dupe_count", 80),
  };
  return specs;
}

} // namespace

ResultsModel::ResultsModel(core::gui::ResultTable& table, const Preferences& prefs,
                           ResultsView& view, QObject* parent)
    : fkqt::ResultsModel(table, prefs, columnSpecs(), view, parent) {}

} // namespace fkqt::se
