/*
 * Connects the core exclusion table to its Qt view. Painting asks _getData, the permitted
 * interactions come from _getFlags, and user changes return through _setData. These three branch
 * on the column name, which must stay in step with the names given to the constructor. Whether a
 * row is markable decides between a check box and an error icon.
 */
#include "qt/exclude_list_table.h"

#include <QColor>
#include <QIcon>
#include <QTableView>

#include "core/gui/exclude_list_dialog.h"
#include "qt/list_table_view.h"
#include "qt/ui_text.h"
#include "qtlib/text_conversion.h"

namespace fkqt {
namespace {

// The cast is unchecked: it relies on the rows coming from the core exclusion table handed to the
// constructor.
core::gui::ExcludeListRow& exclude_row(tscommon::gui::Row& row) {
  return static_cast<core::gui::ExcludeListRow&>(row);
}

} // namespace

ExcludeListTable::ExcludeListTable(core::gui::ExcludeListTable& model, QTableView& view,
                                   QObject* parent)
    : qtlib::Table(model, model.columns(), {list_column("marked", 15), list_column("regex", 230)},
                   view, parent),
      model_(&model) {}

QVariant ExcludeListTable::_getData(tscommon::gui::Row& base, const tscommon::gui::Column& column,
                                    int role) const {
  core::gui::ExcludeListRow& row = exclude_row(base);
  if (column.name == "marked") {
    if (row.markable())
      return role == Qt::CheckStateRole ? QVariant(row.marked() ? Qt::Checked : Qt::Unchecked)
                                        : QVariant();
    // From here the row is not markable; a missing error text leaves just the prefix in the
    // tooltip.
    if (role == Qt::ToolTipRole)
      return trui("Compilation error: ") + qtlib::to_qstring(row.error().value_or(""));
    if (role == Qt::DecorationRole)
      return QIcon::fromTheme(QStringLiteral("dialog-error"), QIcon(QStringLiteral(":/error")));
    return {};
  }
  switch (role) {
  case Qt::DisplayRole:
  case Qt::EditRole:
    return qtlib::to_qstring(row.regex());
  case Qt::FontRole:
    return view().font();
  case Qt::BackgroundRole:
    return row.highlight ? QVariant(QColor(10, 200, 10)) : QVariant();
  default:
    return {};
  }
}

Qt::ItemFlags ExcludeListTable::_getFlags(tscommon::gui::Row& row,
                                          const tscommon::gui::Column& column) const {
  Qt::ItemFlags flags = Qt::ItemIsEnabled;
  if (column.name == "marked") {
    if (exclude_row(row).markable())
      flags |= Qt::ItemIsUserCheckable;
    return flags;
  }
  // The "marked" cell returned earlier, so selecting, dragging and editing start from the
  // expression cell.
  return flags | Qt::ItemIsEditable | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
         Qt::ItemIsDropEnabled;
}

bool ExcludeListTable::_setData(tscommon::gui::Row& row, const tscommon::gui::Column& column,
                                const QVariant& value, int role) {
  if (column.name == "marked" && role == Qt::CheckStateRole && exclude_row(row).markable()) {
    exclude_row(row).set_marked(value.value<Qt::CheckState>() == Qt::Checked);
    return true;
  }
  // The new text goes to the model's selection, not to `row`; the model's answer tells Qt whether
  // the edit was taken.
  if (column.name == "regex" && role == Qt::EditRole)
    return model_->rename_selected(qtlib::from_qstring(value.toString()));
  return false;
}

} // namespace fkqt
