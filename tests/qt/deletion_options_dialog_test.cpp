/*
 * Drives the deletion options dialog through its real widgets and checks what the options object
 * behind it then holds. The fixture builds the dialog on the options, so a click must reach the
 * options, and showing the options must bring up the dialog. Since show() blocks until the dialog
 * closes, a test first arms answer_modal and only then calls show(); the lambda clicks the choices
 * and ends with Proceed or Cancel.
 */
#include "qt/deletion_options_dialog.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "core/gui/deletion_options.h"
#include "qtlib/radio_box.h"
#include "tests/qt/modal.h"

namespace {

using testing_support::answer_modal;

// Returns null when no button has exactly this text; the callers use the result directly, so the
// text must match the label.
QPushButton* button(fkqt::DeletionOptions& dialog, const QString& text) {
  for (QAbstractButton* candidate : dialog.buttonBox->buttons()) {
    if (candidate->text() == text)
      return qobject_cast<QPushButton*>(candidate);
  }
  return nullptr;
}

class DeletionOptionsDialog : public testing::Test {
protected:
  // Declared before the dialog: members are constructed in this order, and the dialog is handed
  // the options.
  core::gui::DeletionOptions options;
  fkqt::DeletionOptions dialog{nullptr, options};
};

TEST_F(DeletionOptionsDialog, TheLinkFlagEnablesTheLinkTypes) {
  EXPECT_EQ(dialog.linkCheckbox->text(), "Link deleted files");
  EXPECT_FALSE(dialog.linkTypeRadio->isEnabled());
  dialog.linkCheckbox->click();
  EXPECT_TRUE(options.link_deleted());
  EXPECT_TRUE(dialog.linkTypeRadio->isEnabled());
  dialog.linkCheckbox->click();
  EXPECT_FALSE(options.link_deleted());
  EXPECT_FALSE(dialog.linkTypeRadio->isEnabled());
}

TEST_F(DeletionOptionsDialog, ProceedGivesTheChoicesAndEachShowStartsFromNothing) {
  answer_modal<fkqt::DeletionOptions>([&](fkqt::DeletionOptions& shown) {
    EXPECT_EQ(shown.msgLabel->text(), "You are sending 2 file(s) to the Trash.");
    shown.linkCheckbox->click();
    // Index 1 is the hard link, as chosen_link() confirms after the dialog has closed.
    shown.linkTypeRadio->buttons()[1]->click();
    shown.directCheckbox->click();
    button(shown, "Proceed")->click();
  });
  EXPECT_TRUE(options.show(2, std::nullopt));
  EXPECT_EQ(options.chosen_link(), core::LinkType::Hard);
  EXPECT_TRUE(options.direct());

  answer_modal<fkqt::DeletionOptions>([&](fkqt::DeletionOptions& shown) {
    // The first show left a link, the second type and the direct flag set; none of them may carry
    // over.
    EXPECT_FALSE(shown.linkCheckbox->isChecked());
    EXPECT_FALSE(shown.linkTypeRadio->isEnabled());
    EXPECT_EQ(shown.linkTypeRadio->selected_index(), 0);
    EXPECT_FALSE(shown.directCheckbox->isChecked());
    shown.directCheckbox->click();
    button(shown, "Cancel")->click();
  });
  EXPECT_FALSE(options.show(1, std::nullopt)) << "cancelling cancels the deletion";
}

TEST_F(DeletionOptionsDialog, CloneIsDisabledWithTheReasonWhereBlocksCannotBeShared) {
  answer_modal<fkqt::DeletionOptions>([&](fkqt::DeletionOptions& shown) {
    shown.linkCheckbox->click();
    EXPECT_TRUE(shown.cloneButton().isEnabled());
    EXPECT_TRUE(shown.cloneButton().toolTip().isEmpty());
    shown.cloneButton().click();
    button(shown, "Proceed")->click();
  });
  EXPECT_TRUE(options.show(1, std::nullopt));
  EXPECT_EQ(options.chosen_link(), core::LinkType::Clone);

  answer_modal<fkqt::DeletionOptions>([&](fkqt::DeletionOptions& shown) {
    shown.linkCheckbox->click();
    EXPECT_EQ(shown.linkTypeRadio->items().size(), 3) << "still listed";
    EXPECT_FALSE(shown.cloneButton().isEnabled());
    EXPECT_EQ(shown.cloneButton().toolTip(), "ext4 cannot share blocks");
    // A click on a disabled button has no effect, so the choice stays at index 0, the symbolic
    // link.
    shown.cloneButton().click();
    button(shown, "Proceed")->click();
  });
  EXPECT_TRUE(options.show(1, std::string("ext4 cannot share blocks")));
  EXPECT_EQ(options.chosen_link(), core::LinkType::Symbolic);
}

} // namespace
