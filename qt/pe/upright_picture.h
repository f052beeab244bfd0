#pragma once

#include <QImage>
#include <QString>

#include "tscommon/path.h"

namespace fkqt::pe {

// A picture decoded for the viewers: the image, or the reason it could not be decoded.
struct UprightPicture {
  QImage image;
  // A copy of a large picture scaled down to fit PREVIEW_SIDE; null for a smaller one.
  QImage preview;
  // Empty when `image` holds the picture.
  QString error;
};

// Larger than any viewer on a screen: what best fit shows is made from the preview.
inline constexpr int PREVIEW_SIDE = 2048;

// `image` turned upright as EXIF orientation `orientation` prescribes, the same way the picture
// blocks are turned (core::pe::orient); any number but 2 to 8 leaves it as it is.
QImage turned_upright(const QImage& image, int orientation);

// Decodes the picture at `path` and turns it upright by our own EXIF reading, in the format that
// the GUI thread turns into a pixmap without copying. Safe on any thread: it shares nothing with
// the scan's photo objects. Never throws; what fails is told in `error`.
UprightPicture decode_upright(const tscommon::Path& path);

} // namespace fkqt::pe
