#pragma once

#include <memory>

#include <QDialog>

#include "core/gui/prioritize_dialog.h"

class QComboBox;
class QDialogButtonBox;
class QListView;
class QToolButton;

namespace qtlib {
class ComboboxModel;
class ListviewModel;
} // namespace qtlib

namespace fkqt {

class PrioritizationList;

// The re-prioritize dialog: criteria of a category on the left, the user's ordered choice on the
// right. The owner runs the model's perform_reprioritization once the dialog is accepted.
class PrioritizeDialog : public QDialog, public core::gui::PrioritizeDialogView {
  Q_OBJECT

public:
  // Becomes the view of `model`, which must outlive the dialog.
  PrioritizeDialog(core::gui::PrioritizeDialog& model, QWidget* parent = nullptr);
  ~PrioritizeDialog() override;

  QComboBox& categoryCombobox() const { return *category_combobox_; }
  QListView& criteriaListView() const { return *criteria_view_; }
  QListView& prioritizationListView() const { return *prioritization_view_; }
  QToolButton& addCriteriaButton() const { return *add_button_; }
  QToolButton& removeCriteriaButton() const { return *remove_button_; }
  QDialogButtonBox& buttonBox() const { return *button_box_; }
  PrioritizationList& prioritizationList() const { return *prioritization_list_; }

private:
  core::gui::PrioritizeDialog* model_;
  QComboBox* category_combobox_;
  QListView* criteria_view_;
  QListView* prioritization_view_;
  QToolButton* add_button_;
  QToolButton* remove_button_;
  QDialogButtonBox* button_box_;
  std::unique_ptr<qtlib::ComboboxModel> category_list_;
  std::unique_ptr<qtlib::ListviewModel> criteria_list_;
  std::unique_ptr<PrioritizationList> prioritization_list_;
};

} // namespace fkqt
