#pragma once

#include <QLineEdit>
#include <QToolButton>

namespace qtlib {

// The small button inside the right end of a clearable edit.
class LineEditButton : public QToolButton {
  Q_OBJECT

public:
  explicit LineEditButton(QWidget* parent);
};

// A line edit that, when clearable, carries a button inside its right end that empties it. The
// button shows exactly while the field holds text.
class ClearableEdit : public QLineEdit {
  Q_OBJECT

public:
  explicit ClearableEdit(QWidget* parent = nullptr, bool is_clearable = true);

  bool is_clearable() const { return clear_button_ != nullptr; }
  // Null when not clearable.
  LineEditButton* clearButton() const { return clear_button_; }

protected:
  void resizeEvent(QResizeEvent* event) override;
  // Empties the field; the clear button calls it.
  virtual void _clearSearch();

private:
  void updateClearButton();

  LineEditButton* clear_button_ = nullptr;
};

// A clearable edit that reports searches: when it is cleared (button or Escape), on Return unless
// immediate, and on every change of its text when immediate. While empty and without the focus it
// shows "Search...".
class SearchEdit : public ClearableEdit {
  Q_OBJECT

public:
  explicit SearchEdit(QWidget* parent = nullptr, bool immediate = false);

  QString inactiveText() const { return inactive_text_; }

signals:
  void searchChanged();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void _clearSearch() override;

private:
  bool immediate_;
  QString inactive_text_;
};

} // namespace qtlib
