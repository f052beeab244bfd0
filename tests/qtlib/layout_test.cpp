/*
 * Checks that a row built from a mixed list keeps the list's order and turns its numbers and empty
 * entries into spaces, and that spacers made without a size grow in their own direction only.
 */
#include "qtlib/layout.h"

#include <memory>

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>

namespace {

TEST(HorizontalWrap, WidgetsFixedSpacesAndGrowingSpacesInOrder) {
  QWidget parent;
  auto* label = new QLabel(QStringLiteral("x"), &parent);
  // The layout is not installed on a widget, so the test owns it together with its spacers; the
  // label belongs to its parent.
  std::unique_ptr<QHBoxLayout> layout(
      qtlib::horizontalWrap({label, 8, std::monostate{}, 0, static_cast<QWidget*>(nullptr)}));
  ASSERT_EQ(layout->count(), 5);
  EXPECT_EQ(layout->itemAt(0)->widget(), label);

  QSpacerItem* fixed = layout->itemAt(1)->spacerItem();
  ASSERT_NE(fixed, nullptr);
  // The 8 is the width; the height of 1 is only nominal.
  EXPECT_EQ(fixed->sizeHint(), QSize(8, 1));
  EXPECT_EQ(fixed->expandingDirections(), Qt::Orientations());
  // An empty entry, a 0 and a null widget all become a growing space, so a 0 is not a fixed space
  // of no width.
  for (int i = 2; i < 5; ++i) {
    QSpacerItem* growing = layout->itemAt(i)->spacerItem();
    ASSERT_NE(growing, nullptr);
    EXPECT_EQ(growing->expandingDirections(), Qt::Horizontal);
  }
}

TEST(Spacers, FixedOrGrowingInTheirDirection) {
  std::unique_ptr<QSpacerItem> vertical_fixed(qtlib::verticalSpacer(12));
  EXPECT_EQ(vertical_fixed->sizeHint(), QSize(1, 12));
  EXPECT_EQ(vertical_fixed->expandingDirections(), Qt::Orientations());
  std::unique_ptr<QSpacerItem> vertical(qtlib::verticalSpacer());
  EXPECT_EQ(vertical->sizeHint(), QSize(1, 1));
  EXPECT_EQ(vertical->expandingDirections(), Qt::Vertical);
  std::unique_ptr<QSpacerItem> horizontal(qtlib::horizontalSpacer());
  EXPECT_EQ(horizontal->expandingDirections(), Qt::Horizontal);
}

} // namespace
