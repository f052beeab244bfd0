/*
 * Lets the user reorder a list by drag and drop: mimeData() writes the dragged row numbers as
 * text, and dropMimeData() checks them and has the core list move those rows.
 */
#include "qt/prioritization_list.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include <QListView>
#include <QMimeData>

#include "core/gui/prioritize_dialog.h"

namespace fkqt {

PrioritizationList::PrioritizationList(core::gui::PrioritizationList& model, QListView& view,
                                       QObject* parent)
    : qtlib::ListviewModel(model, view, parent), list_(&model), view_(&view) {}

// Rows can be dragged but do not accept drops; just the invalid root index does, so items land
// between rows or in the empty area, never on another item.
Qt::ItemFlags PrioritizationList::flags(const QModelIndex& index) const {
  if (!index.isValid())
    return Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList PrioritizationList::mimeTypes() const {
  return {QLatin1String(MIME_TYPE)};
}

// Dragging the first and third rows gives the payload "0,2".
QMimeData* PrioritizationList::mimeData(const QModelIndexList& indexes) const {
  QStringList rows;
  for (const QModelIndex& index : indexes)
    rows.push_back(QString::number(index.row()));
  auto* data = new QMimeData;
  data->setData(QLatin1String(MIME_TYPE), rows.join(QLatin1Char(',')).toUtf8());
  return data;
}

bool PrioritizationList::dropMimeData(const QMimeData* data, Qt::DropAction /*action*/, int row,
                                      int /*column*/, const QModelIndex& parent) {
  if (!data || !data->hasFormat(QLatin1String(MIME_TYPE)) || parent.isValid())
    return false;
  // Qt passes row -1 for a drop on the empty area, which here means the end of the list.
  const std::size_t destination = row < 0 ? list_->size() : static_cast<std::size_t>(row);
  std::vector<std::size_t> indexes;
  const QString payload = QString::fromUtf8(data->data(QLatin1String(MIME_TYPE)));
  for (const QString& text : payload.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int index = text.toInt(&ok);
    // A payload from elsewhere may name rows this list does not have.
    if (!ok || index < 0 || static_cast<std::size_t>(index) >= list_->size())
      return false;
    indexes.push_back(static_cast<std::size_t>(index));
  }
  if (indexes.empty())
    return false;
  // Selection order and repeats are removed, so "3,1,3" becomes 1, 3. Nothing has moved before
  // this point, so a rejected payload leaves the list unchanged.
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  list_->move_indexes(std::move(indexes), destination);
  // The selection refers to positions, which may hold different items after the move.
  view_->clearSelection();
  return true;
}

} // namespace fkqt
