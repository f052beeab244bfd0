#include "qt/deletion_options_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt/ui_text.h"
#include "qtlib/radio_box.h"
#include "qtlib/text_conversion.h"

namespace fkqt {

namespace {

QLabel* wrappedText(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

QStringList linkItems(bool with_clone) {
  QStringList items = {trui("Symlink"), trui("Hardlink")};
  if (with_clone)
    items << trui("Clone");
  return items;
}

} // namespace

DeletionOptions::DeletionOptions(QWidget* parent, DeletionOptionsModel& model)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), model_(&model) {
  setWindowTitle(trui("Deletion Options"));
  resize(400, 270);
  auto* layout = new QVBoxLayout(this);
  msgLabel = new QLabel(this);
  msgLabel->setWordWrap(true);
  layout->addWidget(msgLabel);
  linkCheckbox = new QCheckBox(trui("Link deleted files"), this);
  layout->addWidget(linkCheckbox);
  layout->addWidget(wrappedText(trui("After having deleted a duplicate, place a link targeting "
                                     "the reference file to replace the deleted file."),
                                this));
  linkTypeRadio = new qtlib::RadioBox(this, linkItems(false), /*spread=*/false);
  linkTypeRadio->setEnabled(false);
  layout->addWidget(linkTypeRadio);
  directCheckbox = new QCheckBox(trui("Directly delete files"), this);
  layout->addWidget(directCheckbox);
  layout->addWidget(wrappedText(
      trui("Instead of sending files to trash, delete them directly. This option is usually used "
           "as a workaround when the normal deletion method doesn't work."),
      this));
  layout->addStretch();
  buttonBox = new QDialogButtonBox(this);
  buttonBox->addButton(trui("Proceed"), QDialogButtonBox::AcceptRole);
  buttonBox->addButton(trui("Cancel"), QDialogButtonBox::RejectRole);
  layout->addWidget(buttonBox);

  connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(linkCheckbox, &QCheckBox::stateChanged, this, &DeletionOptions::linkCheckboxChanged);
  if (!model_->supports_links()) {
    linkCheckbox->setEnabled(false);
    linkCheckbox->setText(linkCheckbox->text() + trui(" (unsupported)"));
  }
}

void DeletionOptions::linkCheckboxChanged() {
  model_->set_link_deleted(linkCheckbox->isChecked());
}

void DeletionOptions::update_msg(const std::string& msg) {
  msgLabel->setText(qtlib::to_qstring(msg));
}

void DeletionOptions::set_hardlink_option_enabled(bool enabled) {
  linkTypeRadio->setEnabled(enabled);
}

void DeletionOptions::set_clone_option_enabled(bool enabled, const std::string& reason) {
  linkTypeRadio->setToolTip(enabled ? QString() : qtlib::to_qstring(reason));
  if (enabled == clone_offered_)
    return;
  const int selected = linkTypeRadio->selected_index();
  clone_offered_ = enabled;
  linkTypeRadio->setItems(linkItems(enabled));
  linkTypeRadio->set_selected_index(selected);
}

DeletionOptionsModel::Link DeletionOptions::chosenLink() const {
  switch (linkTypeRadio->selected_index()) {
  case 1:
    return DeletionOptionsModel::Link::Hard;
  case 2:
    return DeletionOptionsModel::Link::Clone;
  default:
    return DeletionOptionsModel::Link::Symbolic;
  }
}

bool DeletionOptions::show() {
  linkCheckbox->setChecked(model_->link_deleted());
  linkTypeRadio->set_selected_index(static_cast<int>(model_->link_type()));
  directCheckbox->setChecked(model_->direct());
  const bool accepted = exec() == QDialog::Accepted;
  model_->set_link_deleted(linkCheckbox->isChecked());
  model_->set_link_type(chosenLink());
  model_->set_direct(directCheckbox->isChecked());
  return accepted;
}

} // namespace fkqt
