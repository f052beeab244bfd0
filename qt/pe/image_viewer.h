#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QScrollArea>
#include <QString>

#include "qt/pe/shown_picture.h"

namespace fkqt::pe {

class ScalablePixmap;

// Zoom limits and steps. A step is taken while the scale is below MAX_SCALE (above MIN_SCALE),
// so the last step may pass the limit.
inline constexpr double MAX_SCALE = 12.0;
inline constexpr double MIN_SCALE = 0.1;
inline constexpr double ZOOM_IN_FACTOR = 1.25;
inline constexpr double ZOOM_OUT_FACTOR = 0.8;

// One picture of the details dialog in a scroll area: fitted to the area (best fit), or at a
// scale, dragged with the mouse and zoomed with the wheel. It reports drags and wheel turns to
// its controller, which moves both viewers together.
class ScrollAreaImageViewer : public QScrollArea {
  Q_OBJECT

public:
  explicit ScrollAreaImageViewer(QWidget* parent = nullptr);

  // The picture, unscaled; null while the viewer is empty.
  const QPixmap& image() const { return picture_.pixmap; }
  // Shows the picture fitted to the area in best fit, else unscaled at the current scale. An
  // empty picture empties and disables the viewer, which then shows its error.
  void setImage(const ShownPicture& picture);
  // Hides the picture behind `text` until the next setImage.
  void showNotice(const QString& text);
  // The text shown in place of a picture; empty while the picture shows.
  const QString& notice() const { return notice_; }

  double currentScale() const { return current_scale_; }
  // Sizes the image widget at `scale` (outside best fit, where the picture is shown unscaled).
  void setCurrentScale(double scale);
  void scaleBy(double factor) { setCurrentScale(current_scale_ * factor); }
  bool bestFit() const { return best_fit_; }
  // Shows the picture fitted, or unscaled at the current scale.
  void setBestFit(bool best_fit);
  // In best fit, scales the picture to the area's size again.
  void fitImage();

  // Moves the scroll bars back by `delta`, so that the picture follows the mouse.
  void pan(QPoint delta);
  QPoint lastDelta() const { return last_delta_; }
  void resetPanning() { last_delta_ = {}; }

  // Scroll bars as needed, or never.
  void setScrollBarsShown(bool shown);
  // Set while the controller moves this viewer itself, so that its scroll bars are not echoed.
  bool ignoreSignals() const { return ignore_signals_; }
  void setIgnoreSignals(bool ignore) { ignore_signals_ = ignore; }

  ScalablePixmap* imageWidget() const { return image_widget_; }
  // The viewport's size: the layout, not the picture, decides how large a viewer is.
  QSize sizeHint() const override;

signals:
  // The mouse moved by `delta` during a drag.
  void mouseDragged(QPoint delta);
  // The wheel asks for `scale`; moving the scroll bars by `shift` keeps the point under the
  // mouse where it is.
  void mouseWheeled(double scale, QPointF shift);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  // The picture into the image widget as the mode wants it.
  void showImage();
  void endDrag();

  ShownPicture picture_;
  QString notice_;
  ScalablePixmap* image_widget_;
  double current_scale_ = 1.0;
  bool best_fit_ = true;
  bool dragging_ = false;
  QPoint last_position_;
  QPoint last_delta_;
  bool ignore_signals_ = false;
};

} // namespace fkqt::pe
