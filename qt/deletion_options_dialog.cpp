/*
 * Carries the deletion settings between the model and a modal dialog. show() copies the model's
 * values into the controls, runs the dialog and copies them back. Toggling the link box also
 * writes to the model at once, and the view methods let the model set the message and enable the
 * link types. The model holds a pointer to the dialog from the end of construction until
 * destruction.
 */
#include "qt/deletion_options_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "qt/ui_text.h"
#include "qtlib/radio_box.h"
#include "qtlib/text_conversion.h"

namespace fkqt {

namespace {

// Position of the clone label in the list given to linkTypeRadio; cloneButton() and chosenLink()
// depend on it, so the labels must keep their order.
constexpr int CLONE_INDEX = 2;

QLabel* wrappedText(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

} // namespace

// CustomizeWindowHint turns off the default title-bar hints, leaving the title and system menu
// requested here.
DeletionOptions::DeletionOptions(QWidget* parent, core::gui::DeletionOptions& model)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint),
      model_(&model) {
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
  linkTypeRadio = new qtlib::RadioBox(this, {trui("Symlink"), trui("Hardlink"), trui("Clone")},
                                      /*spread=*/false);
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
  connect(linkCheckbox, &QCheckBox::toggled, this, &DeletionOptions::linkCheckboxChanged);
  if (!core::gui::DeletionOptions::supports_links()) {
    linkCheckbox->setEnabled(false);
    linkCheckbox->setText(linkCheckbox->text() + trui(" (unsupported)"));
  }
  // Comes last because the view methods dereference msgLabel and linkTypeRadio, which must exist
  // before the model can call them.
  model_->set_view(this);
}

DeletionOptions::~DeletionOptions() {
  // The model outlives the dialog, so it must not keep this pointer.
  model_->set_view(nullptr);
}

QRadioButton& DeletionOptions::cloneButton() const {
  return *linkTypeRadio->buttons()[CLONE_INDEX];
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

// The whole radio box follows the link flag; the clone button within it follows the file system.
void DeletionOptions::set_clone_option_enabled(bool /*enabled*/, const std::string& reason) {
  const bool supported = model_->supports_clones();
  cloneButton().setEnabled(supported);
  cloneButton().setToolTip(supported ? QString() : qtlib::to_qstring(reason));
  // A clone that cannot be made is never left chosen.
  if (!supported && linkTypeRadio->selected_index() == CLONE_INDEX)
    linkTypeRadio->set_selected_index(0);
}

// Index 0 and any index without a case give a symbolic link.
core::LinkType DeletionOptions::chosenLink() const {
  switch (linkTypeRadio->selected_index()) {
  case 1:
    return core::LinkType::Hard;
  case CLONE_INDEX:
    return core::LinkType::Clone;
  default:
    return core::LinkType::Symbolic;
  }
}

bool DeletionOptions::show() {
  // setChecked emits toggled only on a change, so linkCheckboxChanged() runs here only if the box
  // differed from the model.
  linkCheckbox->setChecked(model_->link_deleted());
  // The enum's numeric value serves as the button index, so it must agree with chosenLink(): Hard
  // has to be 1 and Clone 2, or an untouched choice would be stored as another type.
  linkTypeRadio->set_selected_index(static_cast<int>(model_->link_type()));
  directCheckbox->setChecked(model_->direct());
  const bool accepted = exec() == QDialog::Accepted;
  model_->set_link_deleted(linkCheckbox->isChecked());
  model_->set_link_type(chosenLink());
  model_->set_direct(directCheckbox->isChecked());
  return accepted;
}

} // namespace fkqt
