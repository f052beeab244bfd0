/*
 * Checks the dimensions and block colours that qtpe::File gives against fixtures, JPEGs written on
 * the spot and Qt's own reading of the same files. The File tests build one from a path and ask
 * for dimensions and blocks; where pictures should match, a helper reduces two block lists to one
 * number held under a small bound. An unreadable header shows as 0 x 0 from dimensions(), while
 * get_blocks() throws, so both are checked. Two tests leave File aside and call the JPEG header
 * reader and the choice of a reduced decoding size directly.
 */
#include "qtpe/file.h"

#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <gtest/gtest.h>

#include "core/pe/blocks.h"
#include "core/pe/jpeg_size.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "tscommon/fd.h"

#include <fcntl.h>

namespace {

using core::pe::Blocks;
using core::pe::Dimensions;
using testing_support::LogCapture;
using testing_support::TempDir;

// The macro must expand to a string literal, since it is joined to "/pictures" by literal
// concatenation.
const std::string FIXTURES = FENNIKIN_TEST_DATA "/pictures";

std::shared_ptr<qtpe::File> picture(const std::string& path) {
  return std::make_shared<qtpe::File>(tscommon::Path(path));
}
std::shared_ptr<qtpe::File> fixture(const std::string& name) {
  return picture(FIXTURES + "/" + name);
}

// 225 is the number of blocks that get_blocks(15) gives, 15 x 15, so the minimum covers a whole
// picture.
int difference(const Blocks& a, const Blocks& b) {
  return core::pe::avgdiff(a, b, /*limit=*/765, /*min_iterations=*/225);
}

// The largest difference of one channel of one block.
int largest_channel_difference(const Blocks& a, const Blocks& b) {
  int largest = 0;
  // The count comes from `a` alone: `b` must hold at least as many blocks, and an empty `a` gives
  // 0, which passes any upper bound.
  for (std::size_t i = 0; i < a.size(); ++i) {
    largest = std::max(
        {largest, std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g), std::abs(a[i].b - b[i].b)});
  }
  return largest;
}

TEST(QtPhoto, OrientationSixIsTurnedUprightExactlyOnce) {
  const auto turned = fixture("turned_6.jpg");
  const auto upright = fixture("upright.jpg");
  EXPECT_EQ(turned->dimensions(), Dimensions(300, 400)) << "stored 400 x 300, turned a quarter";
  EXPECT_EQ(upright->dimensions(), Dimensions(300, 400));
  const Blocks turned_blocks = turned->get_blocks(15);
  const Blocks upright_blocks = upright->get_blocks(15);
  ASSERT_EQ(turned_blocks.size(), 225u);
  // Re-encoding moves the colours a little; turning twice (or not at all) moves them a lot.
  EXPECT_LE(difference(turned_blocks, upright_blocks), 2);
  // A different picture must stand well apart, which shows that the bound of 2 above can tell
  // pictures from each other.
  EXPECT_GT(difference(turned_blocks, fixture("other.jpg")->get_blocks(15)), 10);

  // Qt's own turning would make a second turn: it stays off.
  QImageReader reader(QString::fromStdString(FIXTURES + "/turned_6.jpg"));
  reader.setAutoTransform(false);
  // The stored size is the reverse of the 300 x 400 expected above, so the fixture does depend on
  // its orientation being applied.
  EXPECT_EQ(reader.size(), QSize(400, 300));
}

TEST(QtPhoto, PngWithoutExifKeepsItsStoredDimensions) {
  const auto png = fixture("no_exif_200x150.png");
  EXPECT_EQ(png->dimensions(), Dimensions(200, 150));
  EXPECT_EQ(png->exif_timestamp(), "");
  EXPECT_EQ(png->get_blocks(15).size(), 225u);
  // The same picture as a JPEG, with its EXIF data.
  EXPECT_LE(difference(png->get_blocks(15), fixture("same_time_b.jpg")->get_blocks(15)), 1);

  // A name that promises another format than the contents hold.
  TempDir dir;
  // The PNG's bytes are copied under a .jpg name, so a format chosen from the extension would fail
  // here.
  const auto misnamed = picture(
      dir.create_file("misnamed.jpg",
                      testing_support::read_file(tscommon::Path(FIXTURES + "/no_exif_200x150.png")))
          .str());
  EXPECT_EQ(misnamed->dimensions(), Dimensions(200, 150));
  // Both files hold the same bytes, so the blocks must be equal, without the tolerance that the
  // JPEG comparison needs.
  EXPECT_EQ(misnamed->get_blocks(15), png->get_blocks(15));
}

TEST(QtPhoto, PicturesThatCannotBeDecodedFailWithoutAllocating) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string path;
    // What dimensions() must report: 0 x 0 where the header gives no size, but the claimed size
    // where the header itself is readable, as in huge.png.
    Dimensions dimensions;
  };
  const Case cases[] = {
      {"cut within its headers", FIXTURES + "/truncated.jpg", {0, 0}},
      {"damaged header chunk", FIXTURES + "/bad_chunk.png", {0, 0}},
      // Refused by the allocation limit: the sanitizer would stop the test on a 40 GB allocation.
      {"claims 100,000 x 100,000 pixels", FIXTURES + "/huge.png", {100000, 100000}},
      {"zero bytes", dir.create_file("empty.jpg").str(), {0, 0}},
      {"not a picture", dir.create_file("text.png", "just some words").str(), {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = picture(c.path);
    EXPECT_EQ(p->dimensions(), c.dimensions);
    // Asking for the dimensions above must not throw; only the request for blocks reports the
    // failure as an exception.
    EXPECT_THROW(p->get_blocks(15), core::pe::PictureError);
  }
}

// Dimensions of JPEGs come from their frame headers, read without Qt: they must be what Qt's
// reader says, for every kind of JPEG the scans meet.
TEST(QtPhoto, JpegFrameSizesAgreeWithTheReader) {
  TempDir dir;
  std::vector<std::string> paths;
  for (const char* name : {"exif_first_be.jpg", "half.jpg", "jfif_then_exif_le.jpg", "no_exif.jpg",
                           "other.jpg", "same_time_a.jpg", "truncated.jpg", "turned_6.jpg"})
    paths.push_back(FIXTURES + "/" + name);
  // Neither side is a multiple of 8, so a size padded to whole 8 x 8 JPEG blocks would come out as
  // 128 x 48 and fail.
  QImage image(QSize(123, 45), QImage::Format_RGB32);
  image.fill(QColor(10, 200, 30));
  struct Written {
    const char* name;
    bool progressive;
    bool optimized;
    QImage::Format format;
  };
  // A progressive JPEG announces its size under another frame marker than a baseline one, and the
  // grey one has a single colour component, so the header reader meets each of these layouts.
  for (const Written& w : {Written{"progressive.jpg", true, false, QImage::Format_RGB32},
                           Written{"optimized.jpg", false, true, QImage::Format_RGB32},
                           Written{"grey.jpg", false, false, QImage::Format_Grayscale8}}) {
    const std::string path = (dir / w.name).str();
    QImageWriter writer(QString::fromStdString(path), "jpeg");
    writer.setProgressiveScanWrite(w.progressive);
    writer.setOptimizedWrite(w.optimized);
    ASSERT_TRUE(writer.write(image.convertToFormat(w.format)));
    paths.push_back(path);
  }
  int read_from_header = 0;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(false);
    const QSize expected = reader.size();
    const tscommon::Fd fd(::open(path.c_str(), O_RDONLY));
    const std::optional<Dimensions> size = core::pe::jpeg_frame_size(fd.get());
    if (size) {
      ++read_from_header;
      EXPECT_EQ(QSize(size->first, size->second), expected);
    } else {
      // The two readers must agree on failure too: no size from the header is accepted only if Qt
      // finds none either.
      EXPECT_FALSE(expected.isValid());
    }
  }
  // Keeps the loop from passing by way of the failure branch: 8 fixtures and 3 written files make
  // 11 paths, of which 10 must give a size.
  EXPECT_EQ(read_from_header, static_cast<int>(paths.size()) - 1) << "all but the cut one";
}

TEST(QtPhoto, AFileThatCannotBeOpenedWarns) {
  TempDir dir;
  const auto missing = picture((dir / "missing.jpg").str());
  // The capture must exist before dimensions() is called, as it records only what is logged during
  // its life.
  LogCapture log;
  EXPECT_EQ(missing->dimensions(), Dimensions(0, 0));
  EXPECT_TRUE(log.has("WARNING Could not read image '" + (dir / "missing.jpg").str() + "'"));
  // A file that cannot be opened gives a system error, unlike the PictureError for one that opens
  // but cannot be decoded.
  EXPECT_THROW(missing->get_blocks(15), std::system_error);
}

TEST(QtPhoto, LargeJpegsDecodeReducedOnlyWhereTheDecoderScalesThem) {
  struct Case {
    QSize stored;
    QByteArray format;
    QSize decoded;
  };
  // Each expected size is an exact division of both sides: 4000 x 3000 by 8 is 500 x 375, 1000 x
  // 1000 by 4 is 250 x 250, and 1918 x 1918 by 2 is 959 x 959, since 1918 / 4 is not whole. An
  // empty `{}` is an invalid QSize and means no reduction: 4001 x 3001 has odd sides, 400 x 300
  // stays whole although 4 divides it, and the PNG stays whole at a size that is reduced for a
  // JPEG.
  const Case cases[] = {
      {{4000, 3000}, "jpeg", {500, 375}}, {{16000, 12000}, "jpeg", {2000, 1500}},
      {{1920, 1920}, "jpeg", {240, 240}}, {{4032, 3024}, "jpeg", {504, 378}},
      {{1000, 1000}, "jpeg", {250, 250}}, {{1918, 1918}, "jpeg", {959, 959}},
      {{4001, 3001}, "jpeg", {}},         {{400, 300}, "jpeg", {}},
      {{4000, 3000}, "png", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qtpe::block_decoding_size(c.stored, c.format), c.decoded)
        << c.stored.width() << " x " << c.stored.height() << " " << c.format.constData();
  }
}

// A large photo-like JPEG: smooth shading with hard-edged shapes, the worst case for a reduced
// decoding, whose block edges fall between the decoder's pixels.
std::string write_large_jpeg(const TempDir& dir, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, size.width(), size.height());
  gradient.setColorAt(0, QColor(20, 80, 200));
  gradient.setColorAt(1, QColor(240, 200, 40));
  painter.fillRect(image.rect(), gradient);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 40; ++i) {
    // Colours, places and radii follow from `i` alone, so each run draws the same picture. For i =
    // 5 at 4000 x 3000 the colour is (9, 229, 155), the centre (1895, 1055) and the radii 75 and
    // 55.
    painter.setBrush(QColor((i * 53) % 256, (i * 97) % 256, (i * 31) % 256));
    painter.drawEllipse(QPoint((i * 379) % size.width(), (i * 211) % size.height()), 40 + i * 7,
                        30 + i * 5);
  }
  painter.end();
  const std::string path = (dir / "large.jpg").str();
  QImageWriter writer(QString::fromStdString(path), "jpeg");
  writer.setQuality(90);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns a
  // string.
  EXPECT_TRUE(writer.write(image));
  return path;
}

TEST(QtPhoto, ReducedDecodingKeepsTheBlocksWithinOneUnit) {
  TempDir dir;
  for (const QSize size : {QSize(4000, 3000), QSize(2500, 2000), QSize(3840, 2160)}) {
    SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
    // Each round overwrites the same large.jpg, so the File is made anew below, after the writing.
    const std::string path = write_large_jpeg(dir, size);
    // Without a reduction for this size, both sides of the comparison would be full decodings and
    // the test would show nothing.
    ASSERT_TRUE(qtpe::block_decoding_size(size, "jpeg").isValid());
    QImage full(QString::fromStdString(path));
    full.convertTo(QImage::Format_RGB888);
    // The reference is made from the full-size pixels. The row length is passed because QImage
    // aligns rows to 4 bytes, though here it adds nothing: 2500 x 3 = 7500. The span only points
    // into `full`, which must live through the call.
    const Blocks expected = core::pe::getblocks(
        {full.width(), full.height(), static_cast<std::size_t>(full.bytesPerLine()),
         std::span(full.constBits(), static_cast<std::size_t>(full.sizeInBytes()))},
        15);
    // The largest difference is taken rather than the average, so that one bad block cannot hide
    // among 224 good ones.
    EXPECT_LE(largest_channel_difference(picture(path)->get_blocks(15), expected), 1);
  }
}

} // namespace
