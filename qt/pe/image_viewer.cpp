/*
 * Shows one picture either fitted to the viewport or at a chosen scale. In best fit the pixmap
 * itself is scaled beforehand and the image widget stays at scale 1; otherwise the widget gets the
 * full pixmap and the scale. setImage(), setBestFit() and fitImage() all go through showImage(),
 * which makes that choice. Drags and wheel turns move nothing here: they are emitted as signals,
 * and the view changes once pan() or setCurrentScale() is called in answer.
 */
#include "qt/pe/image_viewer.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "qt/pe/scalable_pixmap.h"

namespace fkqt::pe {

namespace {

const QColor BACKGROUND(43, 43, 43);
const QColor NOTICE_TEXT(200, 200, 200);

bool startsDrag(Qt::MouseButton button) {
  return button == Qt::LeftButton || button == Qt::MiddleButton || button == Qt::RightButton;
}

} // namespace

ScrollAreaImageViewer::ScrollAreaImageViewer(QWidget* parent)
    : QScrollArea(parent), image_widget_(new ScalablePixmap) {
  QPalette palette = viewport()->palette();
  // All three colour groups are set because an empty viewer is disabled and would otherwise take
  // the Disabled group's own background.
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::Window, BACKGROUND);
  viewport()->setPalette(palette);
  viewport()->setAutoFillBackground(true);
  setAlignment(Qt::AlignCenter);
  // The area must not size the image widget, whose size follows the scale; hence the explicit
  // resize() after each change of pixmap or scale.
  setWidgetResizable(false);
  // The scroll area takes ownership of the widget, which was made without a parent.
  setWidget(image_widget_);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setEnabled(false);
}

QSize ScrollAreaImageViewer::sizeHint() const {
  return viewport()->size();
}

void ScrollAreaImageViewer::setImage(const ShownPicture& picture) {
  picture_ = picture;
  const bool empty = picture.pixmap.isNull();
  notice_ = empty ? picture.error : QString();
  image_widget_->setVisible(!empty);
  // An empty viewer reports neither drags nor wheel turns: disabled, it receives none.
  setEnabled(!empty);
  // A disabled viewer gets no release event, so a drag under way has to be ended here.
  if (empty)
    endDrag();
  showImage();
  // The notice is painted on the viewport, not on the image widget, so the viewport needs its own
  // repaint.
  viewport()->update();
}

void ScrollAreaImageViewer::showNotice(const QString& text) {
  notice_ = text;
  image_widget_->setVisible(false);
  viewport()->update();
}

void ScrollAreaImageViewer::setCurrentScale(double scale) {
  // In best fit the scale is only remembered; showImage() applies it once best fit is turned off.
  current_scale_ = scale;
  if (!best_fit_) {
    image_widget_->setScale(scale);
    image_widget_->resize(image_widget_->sizeHint());
  }
}

void ScrollAreaImageViewer::setBestFit(bool best_fit) {
  best_fit_ = best_fit;
  // In best fit the mouse handlers pass events on, so the release would no longer end a drag
  // already begun.
  if (best_fit)
    endDrag();
  showImage();
}

void ScrollAreaImageViewer::fitImage() {
  if (best_fit_)
    showImage();
}

void ScrollAreaImageViewer::showImage() {
  const QPixmap& image = picture_.pixmap;
  if (image.isNull()) {
    image_widget_->setPixmap({});
  } else if (best_fit_) {
    // A 4000x2000 picture in an 800x600 viewport becomes 800x400. A picture smaller than the
    // viewport is enlarged in the same way.
    const QSize fitted = image.size().scaled(viewport()->size(), Qt::KeepAspectRatio);
    const QPixmap& preview = picture_.preview;
    // The preview serves only when it is at least as large as the result, so it is never enlarged:
    // for 800x400, one of 1000x500 will do, one of 640x320 will not.
    const bool from_preview = !preview.isNull() && fitted.width() <= preview.width() &&
                              fitted.height() <= preview.height();
    image_widget_->setScale(1.0);
    image_widget_->setPixmap((from_preview ? preview : image)
                                 .scaled(fitted, Qt::IgnoreAspectRatio, Qt::FastTransformation));
  } else {
    image_widget_->setScale(current_scale_);
    image_widget_->setPixmap(image);
  }
  image_widget_->resize(image_widget_->sizeHint());
}

void ScrollAreaImageViewer::pan(QPoint delta) {
  // Dragging right by 10 takes a bar from 50 to 40. The bars stop at their ends, while last_delta_
  // keeps the delta in full.
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
  verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
  last_delta_ = delta;
}

void ScrollAreaImageViewer::setScrollBarsShown(bool shown) {
  const Qt::ScrollBarPolicy policy = shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  setHorizontalScrollBarPolicy(policy);
  setVerticalScrollBarPolicy(policy);
}

void ScrollAreaImageViewer::mousePressEvent(QMouseEvent* event) {
  if (best_fit_ || !startsDrag(event->button())) {
    QScrollArea::mousePressEvent(event);
    return;
  }
  dragging_ = true;
  last_position_ = event->position().toPoint();
  viewport()->setCursor(Qt::ClosedHandCursor);
  setMouseTracking(true);
  event->accept();
}

void ScrollAreaImageViewer::mouseMoveEvent(QMouseEvent* event) {
  if (best_fit_ || !dragging_) {
    QScrollArea::mouseMoveEvent(event);
    return;
  }
  const QPoint position = event->position().toPoint();
  const QPoint delta = position - last_position_;
  // Each delta counts from the previous move, not from the press, so the receiver can simply apply
  // them one after another.
  last_position_ = position;
  event->accept();
  emit mouseDragged(delta);
}

void ScrollAreaImageViewer::mouseReleaseEvent(QMouseEvent* event) {
  if (best_fit_ || !dragging_) {
    QScrollArea::mouseReleaseEvent(event);
    return;
  }
  endDrag();
  event->accept();
}

void ScrollAreaImageViewer::endDrag() {
  if (!dragging_)
    return;
  dragging_ = false;
  viewport()->unsetCursor();
  setMouseTracking(false);
}

void ScrollAreaImageViewer::wheelEvent(QWheelEvent* event) {
  if (best_fit_) {
    QScrollArea::wheelEvent(event);
    return;
  }
  // Outside best fit the wheel zooms and never scrolls.
  event->accept();
  const int turn = event->angleDelta().y();
  double scale = current_scale_;
  if (turn > 0 && scale < MAX_SCALE)
    scale *= ZOOM_IN_FACTOR;
  else if (turn < 0 && scale > MIN_SCALE)
    scale *= ZOOM_OUT_FACTOR;
  // The scale is an untouched copy when the turn was purely horizontal or a limit is reached, so
  // the exact comparison holds.
  if (scale == current_scale_)
    return;
  // The point under the mouse, in the picture's own pixels.
  const QPointF under_mouse = (event->position() - QPointF(image_widget_->pos())) / current_scale_;
  emit mouseWheeled(scale, under_mouse * scale - under_mouse * current_scale_);
}

void ScrollAreaImageViewer::contextMenuEvent(QContextMenuEvent* event) {
  // Neither a menu of its own nor that of the window behind.
  event->accept();
}

void ScrollAreaImageViewer::paintEvent(QPaintEvent* event) {
  // The image widget is a child lying over the viewport and would cover this text, which is why it
  // is hidden whenever a notice is set.
  QScrollArea::paintEvent(event);
  if (notice_.isEmpty())
    return;
  QPainter painter(viewport());
  painter.setPen(NOTICE_TEXT);
  const int margin = 8;
  painter.drawText(viewport()->rect().adjusted(margin, margin, -margin, -margin),
                   Qt::AlignCenter | Qt::TextWordWrap, notice_);
}

} // namespace fkqt::pe
