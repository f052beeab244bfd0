#pragma once

#include <QPixmap>
#include <QWidget>

namespace fkqt::pe {

// The image widget of a viewer: paints its pixmap from its top-left corner, scaled by its own
// scale. Its preferred and minimum size are the pixmap's size times that scale.
class ScalablePixmap : public QWidget {
  Q_OBJECT

public:
  explicit ScalablePixmap(QWidget* parent = nullptr);

  const QPixmap& pixmap() const { return pixmap_; }
  void setPixmap(const QPixmap& pixmap);
  double scale() const { return scale_; }
  void setScale(double scale);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QPixmap pixmap_;
  double scale_ = 1.0;
};

} // namespace fkqt::pe
