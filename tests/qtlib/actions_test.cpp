/*
 * Creates two actions from a table, one row with pointer, shortcut and callback and one without
 * them, and checks what each field leads to.
 */
#include "qtlib/actions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>

namespace {

TEST(CreateActions, EachRowBecomesAnActionOfTheTarget) {
  QObject owner;
  QAction* quit = nullptr;
  int quits = 0;
  qtlib::createActions(
      {
          {QStringLiteral("actionQuit"),
           &quit,
           QStringLiteral("Ctrl+Q"),
           {},
           QStringLiteral("Quit"),
           [&] { ++quits; }},
          {QStringLiteral("actionZoom"),
           nullptr,
           {},
           QStringLiteral("zoom_in"),
           QStringLiteral("Zoom In"),
           {}},
      },
      owner);
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(quit->parent(), &owner);
  EXPECT_EQ(quit->text(), QStringLiteral("Quit"));
  EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  EXPECT_TRUE(quit->icon().isNull());
  quit->trigger();
  EXPECT_EQ(quits, 1);

  // The row gave no pointer to fill, so the action is found by its object name among the owner's
  // children.
  auto* zoom = owner.findChild<QAction*>(QStringLiteral("actionZoom"));
  ASSERT_NE(zoom, nullptr);
  EXPECT_FALSE(zoom->icon().isNull());
  EXPECT_TRUE(zoom->shortcut().isEmpty());
  // There is no callback, and triggering must do no harm.
  zoom->trigger();
}

} // namespace
