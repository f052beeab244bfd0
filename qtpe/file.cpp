#include "qtpe/file.h"

#include "core/pe/jpeg_size.h"
#include "core/pe/orientation.h"
#include "tscommon/fd.h"
#include "tscommon/log.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <new>
#include <system_error>
#include <unistd.h>

namespace qtpe {
namespace {

namespace log = tscommon::log;
using core::pe::Blocks;
using core::pe::Dimensions;

// The smallest side, in pixels, that a reduced decoding keeps: 16 pixels per block, where the
// block averages still stay within one unit of those of the full decoding.
constexpr int MIN_REDUCED_SIDE = 15 * 16;

QByteArray format_hint(const tscommon::Path& path) {
  const std::string_view name = path.name();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos)
    return {};
  QByteArray extension =
      QByteArray(name.data() + dot + 1, static_cast<qsizetype>(name.size() - dot - 1)).toLower();
  if (extension == "jpg")
    return "jpeg";
  if (extension == "tif")
    return "tiff";
  return extension;
}

// A reader over the file opened by the bytes of its path, so that names that are not UTF-8 open
// as they are.
class ImageFile {
public:
  explicit ImageFile(const tscommon::Path& path) {
    const std::string name = path.str();
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      throw std::system_error(errno, std::generic_category(), "opening " + name);
    if (!file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      throw std::system_error(EIO, std::generic_category(), "opening " + name);
    }
    // The extension names the likely format, which spares asking every plugin; the contents
    // decide when the file is of another format than its name says.
    reader_.setDevice(&file_);
    reader_.setFormat(format_hint(path));
    if (!reader_.format().isEmpty() && !reader_.canRead()) {
      file_.seek(0);
      reader_.setDevice(&file_);
      reader_.setFormat({});
    }
    // Turning upright is ours, by our EXIF reading: never twice.
    reader_.setAutoTransform(false);
    reader_.setAllocationLimit(ALLOCATION_LIMIT_MB);
  }
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  QImageReader& reader() { return reader_; }

private:
  QFile file_;
  QImageReader reader_;
};

// The orientation as a number; text is warned about, and a text that is no number turns nothing.
int orientation_number(const core::pe::Orientation& orientation, const std::string& path) {
  if (const int* number = std::get_if<int>(&orientation))
    return *number;
  const std::string& text = std::get<std::string>(orientation);
  log::warning("Orientation of picture %s is the text '%s', not a number", path.c_str(),
               text.c_str());
  if (const std::optional<int> number = core::pe::orientation_number(orientation))
    return *number;
  log::error("Not turning picture %s upright: its orientation '%s' is no number", path.c_str(),
             text.c_str());
  return 0;
}

} // namespace

QSize block_decoding_size(const QSize& stored, const QByteArray& format) {
  if (format != "jpeg" || !stored.isValid())
    return {};
  const int side = std::min(stored.width(), stored.height());
  for (const int scale : {8, 4, 2}) {
    // Whole cells only, so that turning the picture upright moves no cell off its place.
    if (side / scale < MIN_REDUCED_SIDE || stored.width() % scale != 0 ||
        stored.height() % scale != 0)
      continue;
    return stored / scale;
  }
  return {};
}

Dimensions File::_plat_get_dimensions() {
  // A JPEG states its size in its frame header. Reading it there spares a rescan, whose blocks
  // all come from the picture cache, from starting Qt's image readers for every picture.
  if (format_hint(path()) == "jpeg") {
    const tscommon::Fd fd(::open(path().str().c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
      log::warning("Could not read image '%s'", path().str().c_str());
      return {0, 0};
    }
    if (const std::optional<Dimensions> size = core::pe::jpeg_frame_size(fd.get()))
      return *size;
  }
  std::unique_ptr<ImageFile> image;
  try {
    image = std::make_unique<ImageFile>(path());
  } catch (const std::system_error&) {
    log::warning("Could not read image '%s'", path().str().c_str());
    return {0, 0};
  }
  const QSize size = image->reader().size();
  if (!size.isValid())
    return {0, 0};
  return {size.width(), size.height()};
}

Blocks File::_plat_get_blocks(int block_count_per_side, const core::pe::Orientation& orientation) {
  ImageFile image(path());
  QImageReader& reader = image.reader();
  const QSize stored = reader.size();
  const QSize reduced = block_decoding_size(stored, reader.format());
  if (reduced.isValid())
    reader.setScaledSize(reduced);
  QImage decoded;
  if (!reader.read(&decoded))
    throw core::pe::PictureError("Could not decode image '" + path().str() +
                                 "': " + reader.errorString().toStdString());
  decoded.convertTo(QImage::Format_RGB888);
  if (decoded.isNull())
    throw std::bad_alloc();
  // Each decoded pixel stands for scale × scale stored ones.
  const int scale =
      reduced.isValid() && decoded.size() == reduced ? stored.width() / reduced.width() : 1;
  const core::pe::RgbView view{
      decoded.width(), decoded.height(), static_cast<std::size_t>(decoded.bytesPerLine()),
      std::span(decoded.constBits(), static_cast<std::size_t>(decoded.sizeInBytes()))};
  const int number = orientation_number(orientation, path().str());
  auto blocks_of = [&](const core::pe::RgbView& upright) {
    return core::pe::getblocks_reduced(upright, block_count_per_side, scale, upright.width * scale,
                                       upright.height * scale);
  };
  if (number < 2 || number > 8)
    return blocks_of(view);
  const core::pe::RgbImage upright = core::pe::orient(view, number);
  return blocks_of(upright.view());
}

core::FileClass file_class() {
  return {"File", &core::pe::Photo::can_handle,
          [](tscommon::Path path) -> std::shared_ptr<core::File> {
            return std::make_shared<File>(std::move(path));
          }};
}

} // namespace qtpe
