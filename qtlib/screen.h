#pragma once

class QWidget;

namespace qtlib {

// Moves the widget so that the centre of its frame is the centre of its screen's available area.
void moveToScreenCenter(QWidget& widget);

} // namespace qtlib
