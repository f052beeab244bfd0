/*
 * Keeps a chosen colour and its swatch icon in step: both are set only in setColor, which a click
 * reaches through the colour chooser.
 */
#include "qt/color_button.h"

#include <QColorDialog>
#include <QPixmap>

namespace fkqt {
namespace {

constexpr int SWATCH_SIZE = 16;

} // namespace

ColorPickerButton::ColorPickerButton(QWidget* parent) : QPushButton(parent) {
  setIconSize(QSize(SWATCH_SIZE, SWATCH_SIZE));
  connect(this, &QPushButton::clicked, this, &ColorPickerButton::chooseColor);
}

void ColorPickerButton::setColor(const QColor& color) {
  if (!color.isValid())
    return;
  color_ = color;
  // A new pixmap's pixels are undefined until fill covers them.
  QPixmap swatch(SWATCH_SIZE, SWATCH_SIZE);
  swatch.fill(color_);
  setIcon(QIcon(swatch));
}

void ColorPickerButton::chooseColor() {
  const QColor start = color_.isValid() ? color_ : QColor(Qt::white);
  setColor(QColorDialog::getColor(start, window()));
}

} // namespace fkqt
