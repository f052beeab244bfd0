#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QImageReader>

namespace {

// Every image the windows ask for by name is in the bundle and draws sharply at twice its size.
TEST(Resources, EveryImageLoadsAndScales) {
  const char* names[] = {"logo_se",         "logo_se_big",   "plus",         "minus",
                         "search_clear_13", "error",         "exchange",     "zoom_in",
                         "zoom_out",        "zoom_original", "zoom_best_fit"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const QString path = QStringLiteral(":/") + QString::fromLatin1(name);
    QImageReader reader(path);
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    const QSize natural = reader.size();
    EXPECT_FALSE(natural.isEmpty());
    const QIcon icon(path);
    const QImage twice = icon.pixmap(natural * 2).toImage();
    EXPECT_EQ(twice.size(), natural * 2);
    // Not blank: a vector image drawn at that size has opaque pixels.
    bool opaque = false;
    for (int y = 0; y < twice.height() && !opaque; ++y) {
      for (int x = 0; x < twice.width() && !opaque; ++x)
        opaque = qAlpha(twice.pixel(x, y)) == 255;
    }
    EXPECT_TRUE(opaque);
  }
  EXPECT_EQ(QImageReader(QStringLiteral(":/search_clear_13")).size(), QSize(13, 13));
}

} // namespace
