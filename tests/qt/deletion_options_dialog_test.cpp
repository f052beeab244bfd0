#include "qt/deletion_options_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "qtlib/radio_box.h"

namespace {

using Link = fkqt::DeletionOptionsModel::Link;

// The model side as the deletion options model behaves: the link choices follow the link flag.
class Options : public fkqt::DeletionOptionsModel {
public:
  bool supports_links() const override { return links; }
  bool link_deleted() const override { return link_deleted_; }
  void set_link_deleted(bool flag) override {
    link_deleted_ = flag;
    if (dialog)
      dialog->set_hardlink_option_enabled(flag && links);
  }
  Link link_type() const override { return type; }
  void set_link_type(Link value) override { type = value; }
  bool direct() const override { return direct_; }
  void set_direct(bool flag) override { direct_ = flag; }

  bool links = true;
  bool link_deleted_ = false;
  Link type = Link::Symbolic;
  bool direct_ = false;
  fkqt::DeletionOptions* dialog = nullptr;
};

QPushButton* button(fkqt::DeletionOptions& dialog, const QString& text) {
  for (QAbstractButton* candidate : dialog.buttonBox->buttons()) {
    if (candidate->text() == text)
      return qobject_cast<QPushButton*>(candidate);
  }
  return nullptr;
}

TEST(DeletionOptionsDialog, UnsupportedLinksCannotBeChosen) {
  Options options;
  options.links = false;
  fkqt::DeletionOptions dialog(nullptr, options);
  EXPECT_EQ(dialog.linkCheckbox->text(), "Link deleted files (unsupported)");
  EXPECT_FALSE(dialog.linkCheckbox->isEnabled());
}

TEST(DeletionOptionsDialog, LinkFlagEnablesTheLinkTypes) {
  Options options;
  fkqt::DeletionOptions dialog(nullptr, options);
  options.dialog = &dialog;
  EXPECT_FALSE(dialog.linkTypeRadio->isEnabled());
  dialog.linkCheckbox->click();
  EXPECT_TRUE(options.link_deleted_);
  EXPECT_TRUE(dialog.linkTypeRadio->isEnabled());
  dialog.linkCheckbox->click();
  EXPECT_FALSE(dialog.linkTypeRadio->isEnabled());
}

TEST(DeletionOptionsDialog, ProceedWritesTheChoicesBackCancelToo) {
  Options options;
  fkqt::DeletionOptions dialog(nullptr, options);
  options.dialog = &dialog;
  dialog.update_msg("You are sending 2 file(s) to the Trash.");
  EXPECT_EQ(dialog.msgLabel->text(), "You are sending 2 file(s) to the Trash.");
  QTimer::singleShot(0, &dialog, [&] {
    dialog.linkCheckbox->click();
    dialog.linkTypeRadio->buttons()[1]->click();
    button(dialog, "Proceed")->click();
  });
  EXPECT_TRUE(dialog.show());
  EXPECT_TRUE(options.link_deleted_);
  EXPECT_EQ(options.type, Link::Hard);
  EXPECT_FALSE(options.direct_);

  options.link_deleted_ = false;
  options.type = Link::Symbolic;
  QTimer::singleShot(0, &dialog, [&] {
    EXPECT_FALSE(dialog.linkCheckbox->isChecked()) << "each show starts from the model";
    dialog.directCheckbox->click();
    button(dialog, "Cancel")->click();
  });
  EXPECT_FALSE(dialog.show());
  EXPECT_TRUE(options.direct_);
}

TEST(DeletionOptionsDialog, CloneIsOfferedOnlyWhereTheFileSystemSharesBlocks) {
  Options options;
  fkqt::DeletionOptions dialog(nullptr, options);
  EXPECT_EQ(dialog.linkTypeRadio->items().size(), 2);
  dialog.set_clone_option_enabled(true, "");
  ASSERT_EQ(dialog.linkTypeRadio->items().size(), 3);
  EXPECT_EQ(dialog.linkTypeRadio->items()[2], "Clone");
  options.type = Link::Clone;
  QTimer::singleShot(0, &dialog, [&] { button(dialog, "Proceed")->click(); });
  EXPECT_TRUE(dialog.show());
  EXPECT_EQ(options.type, Link::Clone);
  dialog.set_clone_option_enabled(false, "ext4 cannot share blocks");
  EXPECT_EQ(dialog.linkTypeRadio->items().size(), 2);
  EXPECT_EQ(dialog.linkTypeRadio->toolTip(), "ext4 cannot share blocks");
}

} // namespace
