/*
 * Presents the rows of a details panel to a Qt table view as two text columns. It holds no copy of
 * them: each query reads the panel afresh, so the panel must outlive the model. When the panel's
 * rows change, refresh has to be called so that views read the counts and texts again.
 */
#include "qt/details_model.h"

#include "core/gui/details_panel.h"
#include "qt/preferences.h"
#include "qt/ui_text.h"
#include "qtlib/text_conversion.h"
#include "tscommon/translation.h"

namespace fkqt {

namespace {

constexpr std::string_view NO_VALUE = "---";

} // namespace

DetailsModel::DetailsModel(core::gui::DetailsPanel& panel, const Preferences& prefs,
                           const QFont& font, QObject* parent)
    : QAbstractTableModel(parent), panel_(&panel), prefs_(&prefs), font_(font) {}

int DetailsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(panel_->row_count());
}

int DetailsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QVariant DetailsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
    return {};
  const core::gui::DetailsPanel::Line& line = panel_->row(static_cast<std::size_t>(index.row()));
  const std::string& value = index.column() == 0 ? line.selected : line.reference;
  if (role == Qt::DisplayRole)
    return qtlib::to_qstring(value);
  // The label as shown: the panel's titles are translated.
  static const std::string dupe_count = tscommon::tr("Dupe Count", "columns");
  // Both cells of a row get the same answer, since the test looks at the row and not at the
  // column. Selected "12 KB" against reference "14 KB" goes on to the switch, while "---" against
  // "14 KB" returns nothing and is drawn plainly.
  if (line.title == dupe_count || line.selected == NO_VALUE || line.reference == NO_VALUE ||
      line.selected == line.reference)
    return {};
  switch (role) {
  case Qt::ForegroundRole:
    return prefs_->details_table_delta_foreground_color;
  case Qt::FontRole: {
    QFont bold = font_;
    bold.setBold(true);
    return bold;
  }
  default:
    return {};
  }
}

QVariant DetailsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || section < 0)
    return {};
  if (orientation == Qt::Horizontal) {
    switch (section) {
    case 0:
      return trui("Selected");
    case 1:
      return trui("Reference");
    default:
      return {};
    }
  }
  if (section >= rowCount())
    return {};
  return qtlib::to_qstring(panel_->row(static_cast<std::size_t>(section)).title);
}

void DetailsModel::refresh() {
  // Nothing stands between the two calls because the data lives in the panel; the pair only makes
  // views discard what they knew.
  beginResetModel();
  endResetModel();
}

} // namespace fkqt
