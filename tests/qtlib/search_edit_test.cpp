/*
 * Drives a search field with simulated keys and clicks, and counts searchChanged to see when a
 * search is applied. By default typing changes only the text, and Return, Escape or the clear
 * button applies it; in immediate mode every change of the text does. The remaining tests cover
 * the edit without its button and what an empty field paints.
 */
#include "qtlib/search_edit.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

using qtlib::ClearableEdit;
using qtlib::SearchEdit;

TEST(SearchEdit, TypingAppliesNothingUntilReturn) {
  SearchEdit edit;
  edit.show();
  QSignalSpy search(&edit, &SearchEdit::searchChanged);
  QTest::keyClicks(&edit, QStringLiteral("foo"));
  EXPECT_EQ(search.size(), 0);
  QTest::keyClick(&edit, Qt::Key_Return);
  EXPECT_EQ(search.size(), 1);
  EXPECT_EQ(edit.text(), QStringLiteral("foo"));
}

TEST(SearchEdit, EscapeEmptiesTheFieldAndAppliesTheEmptySearchAtOnce) {
  SearchEdit edit;
  edit.show();
  QTest::keyClicks(&edit, QStringLiteral("foo"));
  // The spy starts after the typing, so the one signal counted below comes from Escape.
  QSignalSpy search(&edit, &SearchEdit::searchChanged);
  QTest::keyClick(&edit, Qt::Key_Escape);
  EXPECT_EQ(edit.text(), QString());
  EXPECT_EQ(search.size(), 1);
}

TEST(SearchEdit, ImmediateReportsEveryChangeAndIgnoresReturn) {
  SearchEdit edit(nullptr, /*immediate=*/true);
  edit.show();
  QSignalSpy search(&edit, &SearchEdit::searchChanged);
  QTest::keyClicks(&edit, QStringLiteral("ab"));
  EXPECT_EQ(search.size(), 2);
  QTest::keyClick(&edit, Qt::Key_Return);
  // Both letters were already reported as they were typed, so Return has nothing to add and the
  // count stays at 2.
  EXPECT_EQ(search.size(), 2);
}

TEST(SearchEdit, ClearButtonShowsWithTextAndEmptiesTheField) {
  SearchEdit edit;
  edit.resize(200, 30);
  edit.show();
  auto* button = edit.clearButton();
  ASSERT_NE(button, nullptr);
  // isVisibleTo() asks whether the button would show whenever the field does, so the answer does
  // not hang on the window really being on screen.
  EXPECT_FALSE(button->isVisibleTo(&edit));
  QTest::keyClicks(&edit, QStringLiteral("x"));
  EXPECT_TRUE(button->isVisibleTo(&edit));
  // Inside the right end of the field, clear of its frame.
  EXPECT_LE(button->geometry().right(), edit.rect().right());
  EXPECT_GT(button->geometry().left(), edit.width() / 2);

  QSignalSpy search(&edit, &SearchEdit::searchChanged);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(edit.text(), QString());
  EXPECT_EQ(search.size(), 1);
  EXPECT_FALSE(button->isVisibleTo(&edit));
}

TEST(ClearableEdit, WithoutTheButtonItIsAPlainLineEdit) {
  ClearableEdit edit(nullptr, /*is_clearable=*/false);
  EXPECT_FALSE(edit.is_clearable());
  EXPECT_EQ(edit.clearButton(), nullptr);
  edit.setText(QStringLiteral("x"));
  // Text in the field must not bring in any styling that would make room for a button.
  EXPECT_EQ(edit.styleSheet(), QString());
}

TEST(SearchEdit, EmptyFieldWithoutFocusShowsTheInactiveText) {
  SearchEdit edit;
  edit.resize(200, 30);
  // The left part of the field, away from the clear button.
  auto left_part = [&] { return edit.grab().toImage().copy(0, 0, 120, 30); };
  // The field is never shown in this test, so it cannot have the focus; grab() renders it all the
  // same.
  const QImage empty = left_part();
  // A blank draws no glyph, so only "Search..." can tell the two apart.
  edit.setText(QStringLiteral(" "));
  EXPECT_NE(empty, left_part());
  edit.clear();
  // Emptying the field must bring back the same pixels, which also shows that the difference above
  // came from the text and not from the grabbing.
  EXPECT_EQ(empty, left_part());
  EXPECT_EQ(edit.inactiveText(), QStringLiteral("Search..."));
}

} // namespace
