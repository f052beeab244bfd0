/*
 * Checks turning, decoding and background loading of pictures, from the pure functions up to the
 * loader. Turning is compared pixel by pixel with the core's own orient(), and decoding is given
 * files that cannot succeed. The loader tests write PNG files into a temporary folder, attach a
 * spy to ready, call request() and then look pictures up with find(). The spy has to exist before
 * the request, because an answer can be given inside request() itself.
 */
#include "qt/pe/picture_loader.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "core/pe/orientation.h"
#include "qt/pe/upright_picture.h"
#include "support/temp_dir.h"

namespace {

using fkqt::pe::PictureLoader;

// QSignalSpy::wait() counts only signals that arrive during the wait, so after an answer already
// given it would run the full 20 seconds and fail; hence the look at pending() first. A failed
// ASSERT here leaves only this helper, and the calling test goes on.
void waitReady(const PictureLoader& loader, QSignalSpy& ready) {
  if (loader.pending()) {
    ASSERT_TRUE(ready.wait(20'000));
  }
}

// A 3 × 2 picture whose every pixel differs from the others.
QImage asymmetric() {
  QImage image(3, 2, QImage::Format_RGB888);
  for (int y = 0; y < 2; ++y) {
    // The pixel at x = 2, y = 1 becomes (90, 120, 35), so a swapped axis or a mirrored row shows
    // up as a wrong colour.
    for (int x = 0; x < 3; ++x)
      image.setPixelColor(x, y, QColor(40 * x + 10, 100 * y + 20, 7 * (x + 3 * y)));
  }
  return image;
}

TEST(PictureTurning, EveryOrientationTurnsAsThePictureBlocksDo) {
  const QImage stored = asymmetric();
  // The view borrows the bytes of stored, which must outlive it. QImage pads each row to four
  // bytes: 9 bytes of pixels take 12 here, so the row length is passed separately from the width.
  const core::pe::RgbView view{
      stored.width(), stored.height(), static_cast<std::size_t>(stored.bytesPerLine()),
      std::span(stored.constBits(), static_cast<std::size_t>(stored.sizeInBytes()))};
  // EXIF defines 1 to 8; with 0 and 9 the two functions must agree on values outside that range
  // too.
  for (int orientation = 0; orientation <= 9; ++orientation) {
    SCOPED_TRACE(orientation);
    const core::pe::RgbImage expected = core::pe::orient(view, orientation);
    const QImage turned =
        fkqt::pe::turned_upright(stored, orientation).convertToFormat(QImage::Format_RGB888);
    // The loops below index expected.bytes by these dimensions, so a mismatch has to end the test.
    ASSERT_EQ(turned.size(), QSize(expected.width, expected.height));
    for (int y = 0; y < turned.height(); ++y) {
      for (int x = 0; x < turned.width(); ++x) {
        // The expected rows are packed without padding: in a picture 2 wide, x = 1, y = 2 starts
        // at byte 3 * (2 * 2 + 1) = 15.
        const std::size_t at = 3 * static_cast<std::size_t>(y * expected.width + x);
        EXPECT_EQ(turned.pixelColor(x, y),
                  QColor(expected.bytes[at], expected.bytes[at + 1], expected.bytes[at + 2]))
            << "at " << x << ", " << y;
      }
    }
  }
}

TEST(PictureDecoding, FailuresAreToldNotThrown) {
  const testing_support::TempDir dir;
  const tscommon::Path missing = dir / "missing.png";
  const tscommon::Path garbage = dir.create_file("garbage.jpg", "no picture at all");
  for (const tscommon::Path& path : {missing, garbage}) {
    const fkqt::pe::UprightPicture picture = fkqt::pe::decode_upright(path);
    EXPECT_TRUE(picture.image.isNull());
    EXPECT_TRUE(picture.error.contains(QString::fromStdString(std::string(path.name()))))
        << picture.error.toStdString();
  }
}

class PictureLoaderTest : public ::testing::Test {
protected:
  tscommon::Path picture(const std::string& name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const tscommon::Path path = dir / name;
    // EXPECT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(image.save(QString::fromStdString(path.str()), "PNG"));
    return path;
  }

  // Members are destroyed in reverse order, so the loader goes before the folder it reads from.
  testing_support::TempDir dir;
  PictureLoader loader;
};

TEST_F(PictureLoaderTest, OnlyTheLatestRequestIsAnswered) {
  const tscommon::Path first = picture("first.png", {3000, 2000});
  const tscommon::Path second = picture("second.png", {300, 200});
  const tscommon::Path third = picture("third.png", {320, 240});
  QSignalSpy ready(&loader, &PictureLoader::ready);
  loader.request({first});
  // The first picture's decoding is under way when the user moves on.
  QThread::msleep(5);
  loader.request({second, third});
  waitReady(loader, ready);
  EXPECT_FALSE(loader.pending());
  // ASSERT, because find() gives null for a picture not at hand and the result is dereferenced
  // below.
  ASSERT_NE(loader.find(second), nullptr);
  ASSERT_NE(loader.find(third), nullptr);
  EXPECT_EQ(loader.find(third)->pixmap.size(), QSize(320, 240));
  // The first picture comes back later and answers nothing.
  for (int wait = 0; wait < 100 && !loader.find(first); ++wait)
    QTest::qWait(20);
  EXPECT_NE(loader.find(first), nullptr) << "kept for a return to it";
  EXPECT_EQ(ready.count(), 1);

  // Pictures at hand are answered before request() returns.
  loader.request({third});
  EXPECT_FALSE(loader.pending());
  // No event loop runs between the request and this count, so the second signal was emitted
  // directly.
  EXPECT_EQ(ready.count(), 2);
}

TEST_F(PictureLoaderTest, ACancelledRequestIsNeverAnswered) {
  const tscommon::Path path = picture("one.png", {800, 600});
  QSignalSpy ready(&loader, &PictureLoader::ready);
  loader.request({path});
  loader.cancel();
  EXPECT_FALSE(loader.pending());
  // qWait() runs the event loop, giving a late result the chance to arrive and be counted.
  QTest::qWait(300);
  EXPECT_EQ(ready.count(), 0);
}

TEST_F(PictureLoaderTest, OldPicturesMakeRoomButTheLatestStay) {
  // One byte is less than any picture needs, so only membership in the latest request can keep
  // one.
  PictureLoader small(/*cached_bytes=*/1);
  const tscommon::Path a = picture("a.png", {64, 64});
  const tscommon::Path b = picture("b.png", {64, 64});
  QSignalSpy ready(&small, &PictureLoader::ready);
  small.request({a, b});
  waitReady(small, ready);
  EXPECT_NE(small.find(a), nullptr) << "the pictures in view stay over the budget";
  EXPECT_NE(small.find(b), nullptr);
  small.request({b});
  waitReady(small, ready);
  const tscommon::Path c = picture("c.png", {64, 64});
  small.request({c});
  waitReady(small, ready);
  // Neither a nor b belongs to the latest request any more, so both give way to c.
  EXPECT_EQ(small.find(a), nullptr);
  EXPECT_EQ(small.find(b), nullptr);
  EXPECT_NE(small.find(c), nullptr);
}

} // namespace
