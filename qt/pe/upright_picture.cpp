#include "qt/pe/upright_picture.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

#include <QFile>
#include <QImageReader>
#include <QThreadPool>
#include <QTransform>

#include "core/pe/photo.h"
#include "qt/ui_text.h"
#include "qtlib/text_conversion.h"
#include "qtpe/file.h"
#include "tscommon/log.h"

namespace fkqt::pe {

namespace {

namespace log = tscommon::log;

QImage turned_clockwise(const QImage& image) {
  return image.transformed(QTransform().rotate(90));
}

// What the viewers show: premultiplied ARGB when the picture has transparency, else RGB32, the
// formats that QPixmap takes over as they are.
QImage display_format(QImage image) {
  const QImage::Format format =
      image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  if (image.format() != format)
    image.convertTo(format);
  return image;
}

// Returning the pixels of a 24-megapixel picture to the system takes 10 to 20 ms; on the GUI
// thread, where the last pixmap sharing them goes, that would be felt.
void release_elsewhere(void* pixels) {
  if (QThreadPool* pool = QThreadPool::globalInstance())
    pool->start([pixels] { std::free(pixels); });
  else
    std::free(pixels);
}

// A picture whose pixels are freed on a worker thread once the last image or pixmap sharing them
// goes; small ones are left as they are.
QImage released_elsewhere(const QImage& image) {
  constexpr qsizetype LARGE = qsizetype{4} << 20;
  if (image.sizeInBytes() < LARGE)
    return image;
  void* pixels = std::malloc(static_cast<std::size_t>(image.sizeInBytes()));
  if (!pixels)
    throw std::bad_alloc();
  std::memcpy(pixels, image.constBits(), static_cast<std::size_t>(image.sizeInBytes()));
  return QImage(static_cast<uchar*>(pixels), image.width(), image.height(), image.bytesPerLine(),
                image.format(), &release_elsewhere, pixels);
}

QString could_not_decode(const tscommon::Path& path, const QString& reason) {
  return trui("Could not decode this picture: %1").arg(reason) + QStringLiteral("\n") +
         qtlib::to_qstring(path.name());
}

} // namespace

QImage turned_upright(const QImage& image, int orientation) {
  switch (orientation) {
  case 2:
    return image.mirrored(/*horizontally=*/true, /*vertically=*/false);
  case 3:
    return image.mirrored(true, true);
  case 4:
    return image.mirrored(false, true);
  case 5:
    return turned_clockwise(image).mirrored(true, false);
  case 6:
    return turned_clockwise(image);
  case 7:
    return turned_clockwise(image).mirrored(false, true);
  case 8:
    return image.transformed(QTransform().rotate(270));
  default:
    return image;
  }
}

UprightPicture decode_upright(const tscommon::Path& path) {
  const std::string name = path.str();
  // Opened by the bytes of its path, so that names that are not UTF-8 open as they are.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    log::warning("Could not open picture '%s' for the viewer", name.c_str());
    return {{}, {}, could_not_decode(path, reason)};
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return {{}, {}, could_not_decode(path, file.errorString())};
  }
  QImageReader reader(&file);
  // Turning upright is ours, by our EXIF reading, as for the blocks: never twice.
  reader.setAutoTransform(false);
  reader.setAllocationLimit(qtpe::ALLOCATION_LIMIT_MB);
  QImage image;
  try {
    if (!reader.read(&image)) {
      log::warning("Could not decode picture '%s' for the viewer: %s", name.c_str(),
                   reader.errorString().toUtf8().constData());
      return {{}, {}, could_not_decode(path, reader.errorString())};
    }
    qtpe::File photo(path);
    const std::optional<int> orientation = core::pe::orientation_number(photo.orientation());
    image = released_elsewhere(display_format(turned_upright(image, orientation.value_or(0))));
  } catch (const std::bad_alloc&) {
    image = QImage();
  }
  // Qt answers a failed allocation with a null image.
  if (image.isNull())
    return {{}, {}, could_not_decode(path, trui("not enough memory"))};
  QImage preview;
  if (image.width() > PREVIEW_SIDE || image.height() > PREVIEW_SIDE)
    preview = image.scaled(PREVIEW_SIDE, PREVIEW_SIDE, Qt::KeepAspectRatio, Qt::FastTransformation);
  return {std::move(image), std::move(preview), {}};
}

} // namespace fkqt::pe
