#pragma once

#include <string>

#include <QDialog>

#include "core/gui/deletion_options.h"

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QRadioButton;

namespace qtlib {
class RadioBox;
}

namespace fkqt {

// How to delete the marked duplicates: to the trash or directly, and whether a link (symbolic,
// hard, or a clone where the file system shares blocks) to the reference replaces each one. The
// view of the coordinator's deletion options, made once and shown modally for each deletion.
class DeletionOptions : public QDialog, public core::gui::DeletionOptionsView {
  Q_OBJECT

public:
  // Becomes the view of `model`, which must outlive the dialog.
  DeletionOptions(QWidget* parent, core::gui::DeletionOptions& model);
  ~DeletionOptions() override;

  QLabel* msgLabel = nullptr;
  QCheckBox* linkCheckbox = nullptr;
  qtlib::RadioBox* linkTypeRadio = nullptr;
  QCheckBox* directCheckbox = nullptr;
  QDialogButtonBox* buttonBox = nullptr;

  QRadioButton& cloneButton() const;

  void update_msg(const std::string& msg) override;
  void set_hardlink_option_enabled(bool enabled) override;
  // The clone choice stays listed; where the file system cannot share blocks it is disabled and
  // its tool tip gives `reason`.
  void set_clone_option_enabled(bool enabled, const std::string& reason) override;
  // Modal. The controls start from the model and go back into it whatever the answer; true when
  // the user proceeds.
  bool show() override;

private:
  void linkCheckboxChanged();
  core::LinkType chosenLink() const;

  core::gui::DeletionOptions* model_;
};

} // namespace fkqt
