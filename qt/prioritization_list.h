#pragma once

#include "qtlib/selectable_list.h"

namespace core::gui {
class PrioritizationList;
}

namespace fkqt {

// The chosen criteria of the re-prioritize dialog, which the user re-orders by dragging them
// within the list. The payload names the dragged rows; a drop below the last item appends them.
class PrioritizationList : public qtlib::ListviewModel {
  Q_OBJECT

public:
  static constexpr const char* MIME_TYPE = "application/fennikin.rowindexes";

  // The model and the view must outlive the adapter.
  PrioritizationList(core::gui::PrioritizationList& model, QListView& view,
                     QObject* parent = nullptr);

  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  // Refused without the payload or onto an item.
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

private:
  core::gui::PrioritizationList* list_;
  QListView* view_;
};

} // namespace fkqt
