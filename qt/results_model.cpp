/*
 * Translates between the result table and Qt's view: cells are read by role through _getData and
 * _getFlags, and edits come back through _setData as either a mark or a rename. Colours and bold
 * text are worked out at each request from the row's state and the preferences, so a repaint is
 * enough to show a changed mark. A rename that is refused ends in a message to the user.
 */
#include "qt/results_model.h"

#include <utility>

#include <QAbstractItemView>
#include <QColor>
#include <QHeaderView>

#include "core/app/fennikin.h"
#include "core/files/fs_error.h"
#include "qt/preferences.h"
#include "qt/results_view.h"
#include "qt/ui_text.h"
#include "qtlib/text_conversion.h"
#include "qtlib/trans.h"

namespace fkqt {

namespace {

// The mode's column list must have the name at this position, as the sort indicator is placed by
// number.
constexpr int NAME_COLUMN = 1;

} // namespace

qtlib::Column resultsColumn(std::string name, int width) {
  qtlib::Column column;
  column.attrname = std::move(name);
  column.defaultWidth = width;
  return column;
}

ResultsModel::ResultsModel(core::gui::ResultTable& table, const Preferences& prefs,
                           const std::vector<qtlib::Column>& columns, ResultsView& view,
                           QObject* parent)
    : qtlib::Table(table, table.columns(), columns, view, parent), table_(&table), prefs_(&prefs) {
  view.horizontalHeader()->setSortIndicator(NAME_COLUMN, Qt::AscendingOrder);
  QFont font = view.font();
  if (prefs.tableFontSize > 0)
    font.setPointSize(prefs.tableFontSize);
  view.setFont(font);
  font_ = font;
  // Fixed heights: a table of many thousand rows never measures its rows.
  QHeaderView* rows = view.verticalHeader();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  // The row height follows the font: a font 15 pixels high gives rows of 17.
  rows->setDefaultSectionSize(QFontMetrics(font).height() + 2);
}

// Turns the view's column number into a column name, by which the table sorts. Qt can pass -1 for
// no sorting column; that and a number past the end are ignored.
void ResultsModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= columnCount())
    return;
  table_->sort(table_->columns().column_by_index(static_cast<std::size_t>(column)).name,
               order == Qt::AscendingOrder);
}

void ResultsModel::invalidate_markings() {
  // The check states changed under the view without a change of rows; a repaint reads them anew.
  view().viewport()->update();
}

void ResultsModel::appWillSavePrefs() {
  table_->columns().save_columns();
}

QVariant ResultsModel::markedData(const core::gui::DupeRow& row, int role) const {
  switch (role) {
  case Qt::BackgroundRole:
    return row.isref() ? QVariant(prefs_->result_table_ref_background_color) : QVariant();
  case Qt::CheckStateRole:
    // An invalid value draws no box at all, whereas Unchecked would draw an empty one.
    if (!row.markable())
      return {};
    return row.marked() ? Qt::Checked : Qt::Unchecked;
  default:
    return {};
  }
}

QVariant ResultsModel::_getData(tscommon::gui::Row& row, const tscommon::gui::Column& column,
                                int role) const {
  const auto& dupe_row = static_cast<const core::gui::DupeRow&>(row);
  if (column.name == "marked")
    return markedData(dupe_row, role);
  switch (role) {
  case Qt::DisplayRole:
    return qtlib::to_qstring(row.get_cell_value(column.name));
  case Qt::EditRole:
    // The name as it is on disk, also while the cells show differences.
    if (column.name == "name")
      return qtlib::to_qstring(dupe_row.data().at("name"));
    return {};
  case Qt::ForegroundRole:
    // The reference test comes first, so a reference row keeps its colour even where the cell is a
    // delta.
    if (dupe_row.isref())
      return prefs_->result_table_ref_foreground_color;
    if (dupe_row.is_cell_delta(column.name))
      return prefs_->result_table_delta_foreground_color;
    return {};
  case Qt::BackgroundRole:
    return dupe_row.isref() ? QVariant(prefs_->result_table_ref_background_color) : QVariant();
  case Qt::FontRole: {
    QFont font = font_;
    font.setBold(dupe_row.isref() && prefs_->reference_bold_font);
    return font;
  }
  default:
    return qtlib::Table::_getData(row, column, role);
  }
}

Qt::ItemFlags ResultsModel::_getFlags(tscommon::gui::Row& row,
                                      const tscommon::gui::Column& column) const {
  Qt::ItemFlags item_flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (column.name == "marked" && static_cast<const core::gui::DupeRow&>(row).markable())
    item_flags |= Qt::ItemIsUserCheckable;
  if (column.name == "name")
    item_flags |= Qt::ItemIsEditable;
  return item_flags;
}

bool ResultsModel::_setData(tscommon::gui::Row& row, const tscommon::gui::Column& column,
                            const QVariant& value, int role) {
  auto& dupe_row = static_cast<core::gui::DupeRow&>(row);
  if (column.name == "marked" && role == Qt::CheckStateRole && dupe_row.markable()) {
    dupe_row.set_marked(value.value<Qt::CheckState>() == Qt::Checked);
    return true;
  }
  if (column.name != "name" || role != Qt::EditRole)
    return false;
  const QString newname = value.toString();
  // Leaving the editor with the name unchanged is no rename, and must not reach the disk or raise
  // a message.
  if (newname == qtlib::to_qstring(dupe_row.data().at("name")))
    return false;
  // Acts on the table's selection and not on `row`, so the edited row has to be the selected one.
  if (table_->rename_selected(qtlib::from_qstring(newname)))
    return true;
  reportRefusedRename(dupe_row, newname);
  return false;
}

void ResultsModel::reportRefusedRename(const core::gui::DupeRow& row,
                                       const QString& newname) const {
  const tscommon::Path folder = row.dupe()->path().parent();
  const std::string name = qtlib::from_qstring(newname);
  core::FennikinView& app_view = table_->fennikin().view();
  if ((folder / tscommon::Path(name)).exists()) {
    app_view.show_message(core::AlreadyExistsError(name, folder).what());
    return;
  }
  app_view.show_message(
      qtlib::from_qstring(qtlib::fill(trui("'{}' could not be renamed to '{}'."),
                                      {qtlib::to_qstring(row.dupe()->name()), newname})));
}

} // namespace fkqt
