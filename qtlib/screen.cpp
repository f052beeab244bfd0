/*
 * Measures with the window frame included and falls back to the primary screen; with no screen the
 * widget stays put.
 */
#include "qtlib/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qtlib {

void moveToScreenCenter(QWidget& widget) {
  const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
  if (!screen)
    return;
  QRect frame = widget.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  widget.move(frame.topLeft());
}

} // namespace qtlib
