/*
 * Creates spacers and rows of widgets for Qt layouts. The spacers and the row are returned without
 * an owner, so the caller must add them to a layout that takes them over.
 */
#include "qtlib/layout.h"

#include <QHBoxLayout>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QWidget>

namespace qtlib {

QSpacerItem* verticalSpacer(std::optional<int> size) {
  if (size)
    return new QSpacerItem(1, *size, QSizePolicy::Fixed, QSizePolicy::Fixed);
  return new QSpacerItem(1, 1, QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
}

QSpacerItem* horizontalSpacer(std::optional<int> size) {
  if (size)
    return new QSpacerItem(*size, 1, QSizePolicy::Fixed, QSizePolicy::Fixed);
  return new QSpacerItem(1, 1, QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

// For example, {std::monostate{}, a, 8, b} gives a growing space, a, 8 pixels and b, which puts
// both widgets at the right.
QHBoxLayout* horizontalWrap(const std::vector<WrapItem>& items) {
  auto* layout = new QHBoxLayout;
  for (const WrapItem& item : items) {
    if (auto* const* widget = std::get_if<QWidget*>(&item); widget && *widget) {
      layout->addWidget(*widget);
    } else if (const int* size = std::get_if<int>(&item); size && *size != 0) {
      layout->addItem(horizontalSpacer(*size));
    } else {
      layout->addItem(horizontalSpacer());
    }
  }
  return layout;
}

} // namespace qtlib
