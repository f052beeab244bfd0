#pragma once

#include <QColor>
#include <QPushButton>

namespace fkqt {

// A push button that holds a colour, absent at first, and shows it as a 16 by 16 swatch. A click
// opens the colour chooser over the button's window, starting at the colour (white without one).
class ColorPickerButton : public QPushButton {
  Q_OBJECT

public:
  explicit ColorPickerButton(QWidget* parent = nullptr);

  // Invalid while no colour was set.
  QColor color() const { return color_; }
  // An invalid colour (a cancelled chooser among them) changes nothing.
  void setColor(const QColor& color);

private:
  void chooseColor();

  QColor color_;
};

} // namespace fkqt
