#pragma once

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QTimer>

#include "core/files/file.h"
#include "core/grouping/group.h"
#include "qt/pe/picture_loader.h"

namespace fkqt {
class Preferences;
}

namespace fkqt::pe {

class ScrollAreaImageViewer;
class ViewerToolBar;

// Drives the two viewers of the details dialog and its toolbar: which pictures they show, the
// common zoom, and scrolling and panning them together while the pictures have equal dimensions.
//
// Three modes: nothing selected (every button off, both viewers empty and disabled), best fit
// (the default: pictures fitted, no zoom, no panning), and normal size or zoomed (both pictures
// at one scale, panned with the mouse, zoomed with the wheel). Another group always returns to
// best fit at scale 1; another file of the same group keeps the mode and the scale.
class ScrollAreaController : public QObject {
  Q_OBJECT

public:
  ScrollAreaController(ScrollAreaImageViewer& selected, ScrollAreaImageViewer& reference,
                       ViewerToolBar& toolbar, const Preferences& prefs, QObject* parent = nullptr);

  // Shows `dupe` on the left beside `ref`, the reference of its group `group`, on the right; the
  // right viewer stays empty when `dupe` is the reference. Pictures at hand are shown before this
  // returns, others once decoded (viewShown()); meanwhile the viewers keep what they show, and
  // after a moment say that the picture is loading.
  void updateView(const core::FilePtr& ref, const core::FilePtr& dupe, const core::GroupPtr& group);
  // Nothing selected: both viewers empty and disabled, all five buttons disabled.
  void resetViewers();

  void zoomIn();
  void zoomOut();
  void zoomNormalSize();
  void zoomBestFit();
  // While held: the reference on the left, the selected picture on the right.
  void setSwapped(bool swapped);
  // After a resize: in best fit, both pictures fitted to their viewers again.
  void fitImages();

  double currentScale() const { return current_scale_; }
  bool bestFit() const { return best_fit_; }
  bool sameDimensions() const { return same_dimensions_; }
  bool swapped() const { return swapped_; }
  // Pictures asked for by the last updateView are still being decoded.
  bool loading() const { return loader_.pending(); }
  const QPixmap& selectedPixmap() const { return selected_.pixmap; }
  const QPixmap& referencePixmap() const { return reference_.pixmap; }

  // How long the viewers keep the previous pictures before saying that the next are loading.
  static constexpr int LOADING_NOTICE_DELAY_MS = 150;

signals:
  // The pictures of the last updateView are in the viewers.
  void viewShown();
  void swappedChanged(bool swapped);

private:
  // The rest of updateView, once both pictures are at hand.
  void showPictures();
  void resetState();
  void adjustToDimensions(bool previous_same_dimensions);
  void updateBothImages();
  void updateButtons();
  void scaleBy(double factor);
  void setScale(double scale);
  void dragged(ScrollAreaImageViewer& viewer, QPoint delta);
  void wheeled(double scale, QPointF shift);
  void connectScrollBars(ScrollAreaImageViewer& from, ScrollAreaImageViewer& to);
  void showLoadingNotice();
  void repaintViewers();

  ScrollAreaImageViewer* selected_viewer_;
  ScrollAreaImageViewer* reference_viewer_;
  ViewerToolBar* toolbar_;
  const Preferences* prefs_;
  PictureLoader loader_;
  QTimer loading_notice_;
  // What the last updateView asked for.
  core::FilePtr wanted_ref_;
  core::FilePtr wanted_dupe_;
  // The pictures shown; the reference's is empty when the selected file is the reference
  // itself.
  ShownPicture selected_;
  ShownPicture reference_;
  // The common zoom of both viewers.
  double current_scale_ = 1.0;
  bool best_fit_ = true;
  // The group last shown: within it, mode and scale are kept.
  core::GroupPtr cached_group_;
  // The two pictures have equal dimensions, or there is no reference picture.
  bool same_dimensions_ = true;
  bool swapped_ = false;
};

} // namespace fkqt::pe
