/*
 * Coordinates two image viewers, a toolbar and an asynchronous picture loader. updateView notes
 * the wanted files and hands their paths to the loader; the loader's ready signal runs
 * showPictures, which stores the pictures, compares their sizes, settles the mode and then fills
 * the viewers. best_fit_, current_scale_ and same_dimensions_ decide which zoom actions are
 * enabled and whether a wheel turn or a drag acts on both viewers. The scroll bars are linked in
 * both directions, and a viewer's ignore-signals flag cuts the link towards it while the
 * controller moves things itself.
 */
#include "qt/pe/scroll_area_controller.h"

#include <cmath>
#include <vector>

#include <QAction>
#include <QScrollBar>

#include "qt/pe/image_viewer.h"
#include "qt/pe/scalable_pixmap.h"
#include "qt/pe/viewer_toolbar.h"
#include "qt/preferences.h"
#include "qt/ui_text.h"

namespace fkqt::pe {

namespace {

QScrollBar& bar(ScrollAreaImageViewer& viewer, Qt::Orientation orientation) {
  return *(orientation == Qt::Horizontal ? viewer.horizontalScrollBar()
                                         : viewer.verticalScrollBar());
}

// Sets the controller's own moves of a viewer apart from the user's, for the scope's duration.
class IgnoringSignals {
public:
  // With `ignore` false the scope holds a null pointer and touches nothing, so a caller can make
  // the guard conditional without a branch.
  explicit IgnoringSignals(ScrollAreaImageViewer& viewer, bool ignore = true)
      : viewer_(ignore ? &viewer : nullptr) {
    if (viewer_)
      viewer_->setIgnoreSignals(true);
  }
  // Clears the flag instead of restoring its former value, so scopes on the same viewer must not
  // nest: the inner one would end the outer one's effect.
  ~IgnoringSignals() {
    if (viewer_)
      viewer_->setIgnoreSignals(false);
  }
  IgnoringSignals(const IgnoringSignals&) = delete;
  IgnoringSignals& operator=(const IgnoringSignals&) = delete;

private:
  ScrollAreaImageViewer* viewer_;
};

} // namespace

// Keeps plain pointers to the viewers, the toolbar and the preferences, so they must outlive the
// controller.
ScrollAreaController::ScrollAreaController(ScrollAreaImageViewer& selected,
                                           ScrollAreaImageViewer& reference, ViewerToolBar& toolbar,
                                           const Preferences& prefs, QObject* parent)
    : QObject(parent), selected_viewer_(&selected), reference_viewer_(&reference),
      toolbar_(&toolbar), prefs_(&prefs) {
  connect(&loader_, &PictureLoader::ready, this, &ScrollAreaController::showPictures);
  loading_notice_.setSingleShot(true);
  loading_notice_.setInterval(LOADING_NOTICE_DELAY_MS);
  connect(&loading_notice_, &QTimer::timeout, this, &ScrollAreaController::showLoadingNotice);

  connect(toolbar.actionZoomIn(), &QAction::triggered, this, &ScrollAreaController::zoomIn);
  connect(toolbar.actionZoomOut(), &QAction::triggered, this, &ScrollAreaController::zoomOut);
  connect(toolbar.actionNormalSize(), &QAction::triggered, this,
          &ScrollAreaController::zoomNormalSize);
  connect(toolbar.actionBestFit(), &QAction::triggered, this, &ScrollAreaController::zoomBestFit);

  for (ScrollAreaImageViewer* viewer : {selected_viewer_, reference_viewer_}) {
    connect(viewer, &ScrollAreaImageViewer::mouseDragged, this,
            [this, viewer](QPoint delta) { dragged(*viewer, delta); });
    connect(viewer, &ScrollAreaImageViewer::mouseWheeled, this, &ScrollAreaController::wheeled);
  }
  connectScrollBars(selected, reference);
  connectScrollBars(reference, selected);
}

void ScrollAreaController::connectScrollBars(ScrollAreaImageViewer& from,
                                             ScrollAreaImageViewer& to) {
  for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
    // The two directions do not chase each other, because setValue emits valueChanged only on a
    // change: a move from 40 to 55 sets 55 in the other viewer, whose signal sets 55 back and
    // changes nothing.
    connect(&bar(from, orientation), &QScrollBar::valueChanged, this,
            [this, &to, orientation](int value) {
              if (same_dimensions_ && !to.ignoreSignals())
                bar(to, orientation).setValue(value);
            });
  }
}

// `dupe` must not be null; `ref` may be.
void ScrollAreaController::updateView(const core::FilePtr& ref, const core::FilePtr& dupe,
                                      const core::GroupPtr& group) {
  // Swapping back comes before resetState, because it refills the viewers from selected_ and
  // reference_, which resetState empties.
  setSwapped(false);
  if (group != cached_group_)
    resetState();
  cached_group_ = group;
  // Set before the request, since showPictures reads them and may run inside it.
  wanted_ref_ = ref;
  wanted_dupe_ = dupe;
  std::vector<tscommon::Path> paths{dupe->path()};
  if (ref && ref != dupe)
    paths.push_back(ref->path());
  // Emits ready() at once when both pictures are at hand.
  loader_.request(std::move(paths));
  // Checked after the request, so that pictures already at hand do not arm the notice.
  if (loader_.pending())
    loading_notice_.start();
}

// Dereferences what the loader finds, so it relies on ready() coming once the wanted paths have
// their entries.
void ScrollAreaController::showPictures() {
  loading_notice_.stop();
  const bool previous_same_dimensions = same_dimensions_;
  same_dimensions_ = true;
  selected_ = *loader_.find(wanted_dupe_->path());
  if (!wanted_ref_ || wanted_ref_ == wanted_dupe_) {
    reference_ = {};
    toolbar_->actionSwap()->setEnabled(false);
  } else {
    reference_ = *loader_.find(wanted_ref_->path());
    toolbar_->actionSwap()->setEnabled(true);
    // A picture that failed to decode has no size to compare, so the pair then counts as equal.
    // 4000x3000 beside 2000x1500 makes same_dimensions_ false.
    if (!selected_.pixmap.isNull() && !reference_.pixmap.isNull() &&
        selected_.pixmap.size() != reference_.pixmap.size())
      same_dimensions_ = false;
  }
  toolbar_->actionNormalSize()->setEnabled(true);
  adjustToDimensions(previous_same_dimensions);
  updateBothImages();
  repaintViewers();
  emit viewShown();
}

// Unequal pictures share no zoom, so the zoom actions go off and a zoomed view falls back to best
// fit. The same fallback applies when an equal pair follows an unequal one; an equal pair after an
// equal pair keeps its mode and scale.
void ScrollAreaController::adjustToDimensions(bool previous_same_dimensions) {
  if (!same_dimensions_) {
    toolbar_->actionZoomIn()->setEnabled(false);
    toolbar_->actionZoomOut()->setEnabled(false);
    if (!best_fit_) {
      zoomBestFit();
      toolbar_->actionNormalSize()->setEnabled(true);
      if (!reference_.pixmap.isNull())
        toolbar_->actionSwap()->setEnabled(true);
    }
  } else if (!previous_same_dimensions && !best_fit_) {
    zoomBestFit();
    toolbar_->actionNormalSize()->setEnabled(true);
    if (reference_.pixmap.isNull())
      toolbar_->actionSwap()->setEnabled(false);
  }
}

void ScrollAreaController::updateBothImages() {
  {
    // Without a reference picture, scroll bar changes in the emptied reference viewer must not
    // travel over the link and move the selected one.
    const IgnoringSignals ignoring(*selected_viewer_, reference_.pixmap.isNull());
    selected_viewer_->setImage(swapped_ ? reference_ : selected_);
    reference_viewer_->setImage(swapped_ ? selected_ : reference_);
  }
  // Lines the reference up with the selected viewer's position once both images are set.
  if (!reference_viewer_->image().isNull()) {
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical})
      bar(*reference_viewer_, orientation).setValue(bar(*selected_viewer_, orientation).value());
  }
}

void ScrollAreaController::resetState() {
  // The viewers keep showing the previous pictures, fitted, until the next are decoded.
  selected_ = {};
  reference_ = {};
  best_fit_ = true;
  current_scale_ = 1.0;
  for (ScrollAreaImageViewer* viewer : {selected_viewer_, reference_viewer_}) {
    viewer->setCurrentScale(1.0);
    viewer->setBestFit(true);
    viewer->resetPanning();
    viewer->setScrollBarsShown(false);
  }
  repaintViewers();
  toolbar_->actionZoomIn()->setEnabled(false);
  toolbar_->actionZoomOut()->setEnabled(false);
  toolbar_->actionBestFit()->setEnabled(false);
  toolbar_->actionNormalSize()->setEnabled(true);
}

// The loader is cancelled before wanted_dupe_ is cleared, because showPictures dereferences it.
// The actions go off after resetState, which enables normal size, and the images are emptied here
// because resetState leaves them in the viewers.
void ScrollAreaController::resetViewers() {
  loader_.cancel();
  loading_notice_.stop();
  setSwapped(false);
  wanted_ref_.reset();
  wanted_dupe_.reset();
  resetState();
  // With no cached group, selecting a file of the same group again counts as a new group and
  // starts in best fit.
  cached_group_.reset();
  same_dimensions_ = true;
  for (QAction* action : toolbar_->actions())
    action->setEnabled(false);
  selected_viewer_->setImage({});
  reference_viewer_->setImage({});
}

void ScrollAreaController::zoomIn() {
  scaleBy(ZOOM_IN_FACTOR);
}

void ScrollAreaController::zoomOut() {
  scaleBy(ZOOM_OUT_FACTOR);
}

void ScrollAreaController::scaleBy(double factor) {
  current_scale_ *= factor;
  selected_viewer_->scaleBy(factor);
  reference_viewer_->scaleBy(factor);
  updateButtons();
  // The point at the centre of the view stays there; the reference follows its scroll bars.
  for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
    QScrollBar& scroll = bar(*selected_viewer_, orientation);
    // With factor 1.25, value 100 and page step 400 this gives 125 + 50 = 175. The centre was at
    // 100 + 200 = 300 and is now at 175 + 200 = 375, which is 300 * 1.25. setValue clamps to the
    // bar's range, so the viewers are scaled first.
    scroll.setValue(
        static_cast<int>(factor * scroll.value() + (factor - 1) * scroll.pageStep() / 2));
  }
}

void ScrollAreaController::setScale(double scale) {
  current_scale_ = scale;
  selected_viewer_->setCurrentScale(scale);
  reference_viewer_->setCurrentScale(scale);
  updateButtons();
}

// The limits work through the enabled state: the scale is compared after a step, so a step that
// starts just below MAX_SCALE can end above it.
void ScrollAreaController::updateButtons() {
  toolbar_->actionZoomIn()->setEnabled(current_scale_ < MAX_SCALE);
  toolbar_->actionZoomOut()->setEnabled(current_scale_ > MIN_SCALE);
  // Compared at one decimal, so rounding errors from zooming in and out do not matter: 1.04 counts
  // as normal size, 1.06 rounds to 1.1 and does not.
  toolbar_->actionNormalSize()->setEnabled(std::round(current_scale_ * 10) / 10 != 1.0);
  toolbar_->actionBestFit()->setEnabled(!best_fit_);
}

void ScrollAreaController::zoomNormalSize() {
  best_fit_ = false;
  current_scale_ = 1.0;
  for (ScrollAreaImageViewer* viewer : {selected_viewer_, reference_viewer_}) {
    viewer->setCurrentScale(1.0);
    viewer->setBestFit(false);
    viewer->ensureWidgetVisible(viewer->imageWidget());
    if (prefs_->details_dialog_viewers_show_scrollbars)
      viewer->setScrollBarsShown(true);
  }
  if (same_dimensions_) {
    toolbar_->actionZoomIn()->setEnabled(true);
    toolbar_->actionZoomOut()->setEnabled(true);
  } else {
    // Unequal pictures cannot be swapped at normal size; zoomBestFit enables the swap again.
    toolbar_->actionSwap()->setEnabled(false);
  }
  toolbar_->actionNormalSize()->setEnabled(false);
  toolbar_->actionBestFit()->setEnabled(true);
}

void ScrollAreaController::zoomBestFit() {
  best_fit_ = true;
  current_scale_ = 1.0;
  for (ScrollAreaImageViewer* viewer : {selected_viewer_, reference_viewer_}) {
    viewer->setCurrentScale(1.0);
    viewer->resetPanning();
    viewer->setBestFit(true);
    if (prefs_->details_dialog_viewers_show_scrollbars)
      viewer->setScrollBarsShown(false);
  }
  repaintViewers();
  toolbar_->actionZoomIn()->setEnabled(false);
  toolbar_->actionZoomOut()->setEnabled(false);
  toolbar_->actionBestFit()->setEnabled(false);
  toolbar_->actionNormalSize()->setEnabled(true);
  toolbar_->actionSwap()->setEnabled(!reference_.pixmap.isNull());
}

// Exchanges what the viewers show, while selected_ and reference_ keep their meaning. The early
// return keeps a repeated call from refilling the viewers and emitting swappedChanged.
void ScrollAreaController::setSwapped(bool swapped) {
  if (swapped == swapped_)
    return;
  // The pictures of the next group are not there yet to be swapped.
  if (swapped && loader_.pending())
    return;
  // Set first, since updateBothImages reads it.
  swapped_ = swapped;
  updateBothImages();
  emit swappedChanged(swapped);
}

void ScrollAreaController::fitImages() {
  if (!best_fit_)
    return;
  selected_viewer_->fitImage();
  reference_viewer_->fitImage();
}

// Both viewers ignore signals meanwhile, so that a scroll bar moved by one pan is not carried over
// to the other viewer, which gets the same delta itself.
void ScrollAreaController::dragged(ScrollAreaImageViewer& viewer, QPoint delta) {
  const IgnoringSignals selected(*selected_viewer_);
  const IgnoringSignals reference(*reference_viewer_);
  if (same_dimensions_) {
    selected_viewer_->pan(delta);
    reference_viewer_->pan(delta);
  } else {
    viewer.pan(delta);
  }
}

// `scale` is the new absolute scale, not a factor. The shift goes to the selected viewer's bars
// whichever viewer the wheel turned over.
void ScrollAreaController::wheeled(double scale, QPointF shift) {
  if (best_fit_ || !same_dimensions_)
    return;
  setScale(scale);
  // The point under the mouse stays under it; the reference follows its scroll bars.
  QScrollBar& horizontal = bar(*selected_viewer_, Qt::Horizontal);
  QScrollBar& vertical = bar(*selected_viewer_, Qt::Vertical);
  // The cast drops the fraction towards zero: 2.7 moves by 2, -2.7 by -2.
  horizontal.setValue(horizontal.value() + static_cast<int>(shift.x()));
  vertical.setValue(vertical.value() + static_cast<int>(shift.y()));
}

void ScrollAreaController::showLoadingNotice() {
  if (!loader_.pending())
    return;
  const QString loading = trui("Loading picture...");
  // A viewer gets the notice only if its own picture is still missing. The selected viewer stands
  // for wanted_dupe_ here, because updateView swaps back and setSwapped refuses a swap while
  // loading.
  if (wanted_dupe_ && !loader_.find(wanted_dupe_->path()))
    selected_viewer_->showNotice(loading);
  if (wanted_ref_ && wanted_ref_ != wanted_dupe_ && !loader_.find(wanted_ref_->path()))
    reference_viewer_->showNotice(loading);
}

// A scroll area paints on its viewport, so that is what must be updated; update() schedules the
// painting instead of doing it at once.
void ScrollAreaController::repaintViewers() {
  selected_viewer_->viewport()->update();
  reference_viewer_->viewport()->update();
}

} // namespace fkqt::pe
