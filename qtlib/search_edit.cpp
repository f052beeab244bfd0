/*
 * Puts a clear button inside a line edit and builds a search field on it. The button's click and
 * Escape both run the virtual _clearSearch, whose override adds the searchChanged signal;
 * textChanged drives the button's visibility and, in an immediate field, the signal too.
 */
#include "qtlib/search_edit.h"

#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "qtlib/trans.h"

namespace qtlib {

LineEditButton::LineEditButton(QWidget* parent) : QToolButton(parent) {
  const QString image = QStringLiteral(":/search_clear_13");
  setIcon(QIcon(image));
  setIconSize(QImageReader(image).size());
  setCursor(Qt::ArrowCursor);
  setPopupMode(QToolButton::InstantPopup);
  setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"));
}

ClearableEdit::ClearableEdit(QWidget* parent, bool is_clearable) : QLineEdit(parent) {
  if (!is_clearable)
    return;
  clear_button_ = new LineEditButton(this);
  const int frame_width = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  // Room for the button, the frame and one pixel more: a 17-pixel hint and a 2-pixel frame give
  // 20, so that text stops short of the button.
  const int padding = clear_button_->sizeHint().width() + frame_width + 1;
  setStyleSheet(QStringLiteral("QLineEdit { padding-right:%1px; }").arg(padding));
  // The lambda makes a virtual call at click time, so a derived override runs.
  connect(clear_button_, &QToolButton::clicked, this, [this] { _clearSearch(); });
  connect(this, &QLineEdit::textChanged, this, &ClearableEdit::updateClearButton);
  updateClearButton();
}

void ClearableEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  if (!clear_button_)
    return;
  const int frame_width = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  const QRect r = rect();
  const QSize size = clear_button_->sizeHint();
  // right() is the width less one: a field 200 wide, with a frame of 2 and a button of 17, puts
  // the button at 199 - 2 - 17 = 180.
  clear_button_->move(r.right() - frame_width - size.width(), (r.bottom() - size.height()) / 2);
}

void ClearableEdit::_clearSearch() {
  clear();
}

void ClearableEdit::updateClearButton() {
  clear_button_->setVisible(!text().isEmpty());
}

SearchEdit::SearchEdit(QWidget* parent, bool immediate)
    : ClearableEdit(parent, /*is_clearable=*/true), immediate_(immediate),
      inactive_text_(qtlib::tr("Search...")) {
  if (immediate_)
    connect(this, &QLineEdit::textChanged, this, &SearchEdit::searchChanged);
}

void SearchEdit::_clearSearch() {
  ClearableEdit::_clearSearch();
  // Needed where textChanged does not report: in a field that is not immediate, or one already
  // empty.
  emit searchChanged();
}

void SearchEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
  case Qt::Key_Escape:
    _clearSearch();
    // Not passed on, so Escape does not also close a surrounding dialog.
    return;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    if (!immediate_)
      emit searchChanged();
    break;
  default:
    break;
  }
  QLineEdit::keyPressEvent(event);
}

void SearchEdit::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  if (!text().isEmpty() || hasFocus())
    return;
  QStyleOptionFrame option;
  initStyleOption(&option);
  QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  const int right_inset = clearButton() ? clearButton()->iconSize().width() : 0;
  area.adjust(2, 0, -right_inset, 0);
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, inactive_text_);
}

} // namespace qtlib
