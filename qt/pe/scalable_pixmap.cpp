#include "qt/pe/scalable_pixmap.h"

#include <cmath>

#include <QPaintEvent>
#include <QPainter>

namespace fkqt::pe {

ScalablePixmap::ScalablePixmap(QWidget* parent) : QWidget(parent) {}

void ScalablePixmap::setPixmap(const QPixmap& pixmap) {
  pixmap_ = pixmap;
  updateGeometry();
  update();
}

void ScalablePixmap::setScale(double scale) {
  scale_ = scale;
  updateGeometry();
  update();
}

QSize ScalablePixmap::sizeHint() const {
  if (pixmap_.isNull())
    return {0, 0};
  return {static_cast<int>(std::lround(pixmap_.width() * scale_)),
          static_cast<int>(std::lround(pixmap_.height() * scale_))};
}

void ScalablePixmap::paintEvent(QPaintEvent* event) {
  if (pixmap_.isNull())
    return;
  QPainter painter(this);
  // Only the exposed part of the picture is scaled: a zoomed 24-megapixel picture is far larger
  // than the screen.
  const QRectF target = QRectF(event->rect()) & QRectF(QPointF(0, 0), QSizeF(sizeHint()));
  const QRectF source(target.topLeft() / scale_, target.size() / scale_);
  painter.drawPixmap(target, pixmap_, source);
}

} // namespace fkqt::pe
