#pragma once

#include <functional>
#include <string>

#include <Qt>

class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
class QWidget;

namespace qtlib {

// How a table adapter shows one column of its model: the Qt side of a column definition.
struct Column {
  // The name of the model column it describes.
  std::string attrname;
  // In pixels; the width of the column until the user or the stored layout gives another.
  int defaultWidth = 0;
  // Custom cell editing and painting, for the delegates of derived views; absent by default.
  std::function<QWidget*(QWidget* parent, const QModelIndex& index)> editor;
  std::function<void(QPainter* painter, const QStyleOptionViewItem& option,
                     const QModelIndex& index)>
      painter;
  // Of the cells and of the header title.
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  // Whether the cell's text must be shown whole rather than elided.
  bool cantTruncate = false;
  // Whether the header section sizes itself to its contents.
  bool resizeToFit = false;
};

} // namespace qtlib
