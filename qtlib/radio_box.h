#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QRadioButton;
class QSpacerItem;

namespace qtlib {

// A row of radio buttons, one per label. Unless spread over the width, the buttons are packed to
// the left.
class RadioBox : public QWidget {
  Q_OBJECT

public:
  explicit RadioBox(QWidget* parent = nullptr, const QStringList& items = {}, bool spread = true);

  QStringList items() const { return items_; }
  // Rebuilds the buttons for the new labels.
  void setItems(const QStringList& items);
  QList<QRadioButton*> buttons() const { return buttons_; }
  int selected_index() const { return selected_index_; }
  // An index out of range checks the nearest button.
  void set_selected_index(int index);

signals:
  // On every toggle of a button, with the index of the first checked button; a change of choice
  // toggles two buttons and so arrives twice.
  void itemSelected(int index);

private:
  void rebuild();
  void checkSelected();
  void buttonToggled();

  QStringList items_;
  QList<QRadioButton*> buttons_;
  int selected_index_ = 0;
  bool spread_;
  QHBoxLayout* layout_;
  QSpacerItem* trailing_space_ = nullptr;
};

} // namespace qtlib
