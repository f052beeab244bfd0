#pragma once

#include <string>

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLabel;

namespace qtlib {
class RadioBox;
}

namespace fkqt {

// The deletion options as the dialog reads and writes them.
class DeletionOptionsModel {
public:
  enum class Link { Symbolic = 0, Hard = 1, Clone = 2 };

  virtual ~DeletionOptionsModel() = default;
  virtual bool supports_links() const = 0;
  virtual bool link_deleted() const = 0;
  // The model answers through the dialog's set_hardlink_option_enabled.
  virtual void set_link_deleted(bool flag) = 0;
  virtual Link link_type() const = 0;
  virtual void set_link_type(Link type) = 0;
  virtual bool direct() const = 0;
  virtual void set_direct(bool flag) = 0;
};

// How to delete the marked duplicates: to the trash or directly, and whether a link (symbolic,
// hard, or a clone where the file system shares blocks) to the reference replaces each one.
class DeletionOptions : public QDialog {
  Q_OBJECT

public:
  DeletionOptions(QWidget* parent, DeletionOptionsModel& model);

  QLabel* msgLabel = nullptr;
  QCheckBox* linkCheckbox = nullptr;
  qtlib::RadioBox* linkTypeRadio = nullptr;
  QCheckBox* directCheckbox = nullptr;
  QDialogButtonBox* buttonBox = nullptr;

  void update_msg(const std::string& msg);
  void set_hardlink_option_enabled(bool enabled);
  // The clone choice is offered only while enabled; `reason` says why it is not.
  void set_clone_option_enabled(bool enabled, const std::string& reason);
  // Modal. The controls start from the model and go back into it whatever the answer; true when
  // the user proceeds.
  bool show();

private:
  void linkCheckboxChanged();
  DeletionOptionsModel::Link chosenLink() const;

  DeletionOptionsModel* model_;
  bool clone_offered_ = false;
};

} // namespace fkqt
