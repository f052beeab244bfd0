/*
 * Checks that a row of radio buttons keeps its selected index and its checked button in agreement,
 * whether the choice comes from code, from a click or from replacing the labels. It also checks
 * where the packed layout leaves its free space.
 */
#include "qtlib/radio_box.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpacerItem>

namespace {

using qtlib::RadioBox;

// Reads the choice from the buttons themselves, so it can be compared with the index the box
// reports; -1 means that none is checked.
int checked_index(const RadioBox& box) {
  const auto buttons = box.buttons();
  for (int i = 0; i < buttons.size(); ++i) {
    if (buttons[i]->isChecked())
      return i;
  }
  return -1;
}

TEST(RadioBox, SelectedIndexIsBroughtIntoTheRangeOfTheButtons) {
  RadioBox box(nullptr, {"a", "b", "c"});
  struct Case {
    int set;
    int expected;
  };
  // With three buttons 5 becomes 2 and -3 becomes 0. The box is not reset between cases, so each
  // starts from the choice before it.
  for (const Case c : {Case{1, 1}, Case{5, 2}, Case{-3, 0}, Case{2, 2}}) {
    SCOPED_TRACE(c.set);
    box.set_selected_index(c.set);
    EXPECT_EQ(box.selected_index(), c.expected);
    EXPECT_EQ(checked_index(box), c.expected);
  }
}

TEST(RadioBox, NewLabelsRebuildTheButtonsAndKeepTheChoiceInRange) {
  RadioBox box(nullptr, {"a", "b", "c"});
  box.set_selected_index(2);
  box.setItems({"x", "y"});
  ASSERT_EQ(box.buttons().size(), 2);
  EXPECT_EQ(box.buttons()[1]->text(), QStringLiteral("y"));
  // The old choice 2 lies past the end of two buttons and moves to the last one, 1.
  EXPECT_EQ(box.selected_index(), 1);
  EXPECT_EQ(checked_index(box), 1);

  // An empty list is allowed, and the box can be filled again afterwards.
  box.setItems({});
  EXPECT_TRUE(box.buttons().isEmpty());
  box.setItems({"p", "q", "r", "s"});
  EXPECT_EQ(box.buttons().size(), 4);
  EXPECT_EQ(box.items(), (QStringList{"p", "q", "r", "s"}));
}

TEST(RadioBox, ChoosingAButtonReportsItsIndex) {
  RadioBox box(nullptr, {"a", "b", "c"});
  QSignalSpy selected(&box, &RadioBox::itemSelected);
  box.buttons()[2]->click();
  EXPECT_EQ(box.selected_index(), 2);
  // One toggle unchecks the old button, the other checks the new one.
  ASSERT_EQ(selected.size(), 2);
  // Even the signal caused by the unchecked button carries the new index, so a receiver may get
  // the same index twice for one click.
  EXPECT_EQ(selected[0][0].toInt(), 2);
  EXPECT_EQ(selected[1][0].toInt(), 2);
}

TEST(RadioBox, PackedBoxEndsWithAGrowingSpaceThatStaysLast) {
  RadioBox packed(nullptr, {"a", "b"}, /*spread=*/false);
  packed.setItems({"a", "b", "c"});
  auto* layout = qobject_cast<QHBoxLayout*>(packed.layout());
  // Three buttons and the space make four items. The rebuilt buttons must go in before the space,
  // or they would no longer be packed to one side.
  ASSERT_EQ(layout->count(), 4);
  QSpacerItem* last = layout->itemAt(3)->spacerItem();
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(last->expandingDirections() & Qt::Horizontal);

  RadioBox spread(nullptr, {"a", "b"});
  EXPECT_EQ(spread.layout()->count(), 2);
}

} // namespace
