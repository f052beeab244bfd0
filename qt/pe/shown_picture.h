#pragma once

#include <QPixmap>
#include <QString>

namespace fkqt::pe {

// A picture as a viewer takes it.
struct ShownPicture {
  // Upright and unscaled; null when the picture could not be decoded.
  QPixmap pixmap;
  // A smaller copy of a large picture, which best fit scales from: fitting the whole picture
  // would read its pixels scattered over a hundred megabytes on the GUI thread. Null for a
  // picture small enough.
  QPixmap preview;
  // Why `pixmap` is null.
  QString error;
};

} // namespace fkqt::pe
