/*
 * Exercises the picture details dialog, which shows the selected picture beside the reference of
 * its group. Pictures are drawn into files or taken from the test data, put into groups and
 * selected; loading may end later, so select() and show() wait until the viewers are filled. The
 * tests then trigger toolbar actions or send mouse and wheel events, and compare the controller,
 * both viewers and the buttons. Pictures of equal dimensions must zoom and scroll as one, while
 * others stay independent.
 */
#include "qt/pe/details_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "core/grouping/group.h"
#include "qt/details_dialog_factory.h"
#include "qt/details_table.h"
#include "qt/pe/image_viewer.h"
#include "qt/pe/scalable_pixmap.h"
#include "qt/pe/scroll_area_controller.h"
#include "qt/pe/viewer_toolbar.h"
#include "qtpe/file.h"
#include "tests/qt/results_fixture.h"

namespace {

using fkqt::pe::ScrollAreaController;
using fkqt::pe::ScrollAreaImageViewer;

// The macro has to be a string literal, as it is joined with the suffix at compile time.
const std::string FIXTURES = FENNIKIN_TEST_DATA "/pictures";

// Counts the context-menu requests that reach the window behind the viewers.
class ContextMenuCounter : public QObject {
public:
  // Stays at zero as long as the viewers keep the requests to themselves.
  int count = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ContextMenu)
      ++count;
    // Returning false lets the event continue, so counting does not alter what is being tested.
    return false;
  }
};

class PictureDetailsTest : public results_testing::ResultsFixture {
protected:
  void SetUp() override {
    // The mode is set before the dialog is made, so both work on pictures.
    app.set_app_mode(core::AppMode::Picture);
    window.resize(800, 700);
    window.show();
    // The factory returns the general dialog type; the cast gives access to the viewers and is
    // checked before use.
    dialog = dynamic_cast<fkqt::pe::DetailsDialog*>(
        fkqt::makeDetailsDialog(core::AppMode::Picture, window, host));
    ASSERT_NE(dialog, nullptr);
    // A floating dialog keeps the size given next, while a docked one would be sized by the
    // window's layout.
    dialog->setFloating(true);
    dialog->resize(600, 560);
  }

  // A picture of `size` in a colour of its own, as a photo of the Picture mode.
  core::FilePtr picture(const std::string& name, QSize size, QColor colour = Qt::darkCyan) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // Marks the top left quarter, so the picture is not one flat colour. The temporary painter is
    // gone at the end of this statement, which finishes the drawing before the image is saved.
    QPainter(&image).fillRect(QRect(QPoint(0, 0), size / 2), Qt::yellow);
    const tscommon::Path path = dir / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path.str()), "PNG"));
    return std::make_shared<qtpe::File>(path);
  }
  core::FilePtr fixture(const std::string& name) {
    return std::make_shared<qtpe::File>(tscommon::Path(FIXTURES + "/" + name));
  }
  // Adds a group and hands over the whole list again, so groups made earlier in a test stay in the
  // results. The tests pass the intended reference as the first member.
  core::GroupPtr group(std::vector<core::FilePtr> members) {
    core::GroupPtr made = core::Group::of_equals(std::move(members), 100);
    groups.push_back(made);
    app.results().set_groups(groups);
    return made;
  }

  // Selects `file` and waits until the viewers show its pictures.
  void select(const core::FilePtr& file) {
    // A null file clears the selection.
    app._select_dupes(file ? std::vector<core::FilePtr>{file} : std::vector<core::FilePtr>{});
    waitShown();
  }
  void show() {
    dialog->show();
    settle();
    waitShown();
  }
  void waitShown() {
    // Asked first because no signal comes when nothing is loading, and the wait would then run
    // through its full 20 seconds and fail.
    if (controller().loading()) {
      QSignalSpy shown(&controller(), &ScrollAreaController::viewShown);
      ASSERT_TRUE(shown.wait(20'000)) << "the pictures were never shown";
    }
    settle();
  }
  static void settle() {
    // Handling one layout or resize event can post further ones, so a single round may not be
    // enough.
    for (int i = 0; i < 3; ++i)
      QApplication::processEvents();
  }

  ScrollAreaController& controller() const { return *dialog->controller(); }
  ScrollAreaImageViewer& selectedViewer() const { return *dialog->selectedImage(); }
  ScrollAreaImageViewer& referenceViewer() const { return *dialog->referenceImage(); }
  fkqt::pe::ViewerToolBar& toolbar() const { return *dialog->toolBar(); }
  // The enabled buttons in the order swap, zoom in, zoom out, normal size, best fit; the expected
  // lists in the tests follow this order.
  std::vector<bool> buttons() const {
    return {toolbar().actionSwap()->isEnabled(), toolbar().actionZoomIn()->isEnabled(),
            toolbar().actionZoomOut()->isEnabled(), toolbar().actionNormalSize()->isEnabled(),
            toolbar().actionBestFit()->isEnabled()};
  }
  // The size on the screen after scaling, not the size of the picture itself.
  static QSize shownSize(const ScrollAreaImageViewer& viewer) {
    return viewer.imageWidget()->size();
  }
  static QPoint scrolled(const ScrollAreaImageViewer& viewer) {
    return {viewer.horizontalScrollBar()->value(), viewer.verticalScrollBar()->value()};
  }
  // Sends press, move and release straight to the viewport. Sending is synchronous, so the effect
  // can be checked as soon as this returns.
  static void drag(ScrollAreaImageViewer& viewer, QPoint from, QPoint by) {
    QWidget* viewport = viewer.viewport();
    QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    const QPoint to = from + by;
    // A move has no button that changed, but reports the left one as held, which is what makes it
    // a drag.
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
  }
  // Turns the wheel over a point given in viewport coordinates. A turn of 120 is one notch of a
  // common mouse wheel; a positive one zooms in, a negative one out.
  static void wheel(ScrollAreaImageViewer& viewer, QPoint at, int turn) {
    QWidget* viewport = viewer.viewport();
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, turn), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, /*inverted=*/false);
    QApplication::sendEvent(viewport, &event);
  }

  QMainWindow window;
  fkqt::pe::DetailsDialog* dialog = nullptr;
  // Kept over the calls of group(), since the results take the full list each time.
  std::vector<core::GroupPtr> groups;
};

TEST_F(PictureDetailsTest, ZoomStepsAndTheirLimits) {
  const core::FilePtr ref = picture("ref.png", {200, 150});
  const core::FilePtr dupe = picture("dupe.png", {200, 150}, Qt::darkRed);
  group({ref, dupe});
  show();
  select(dupe);
  EXPECT_TRUE(controller().bestFit());
  // The buttons of best fit with two equal sizes: swapping and normal size are on, both zooms and
  // best fit itself are off.
  EXPECT_EQ(buttons(), (std::vector<bool>{true, false, false, true, false}));

  toolbar().actionNormalSize()->trigger();
  EXPECT_EQ(shownSize(selectedViewer()), QSize(200, 150));
  EXPECT_EQ(buttons(), (std::vector<bool>{true, true, true, false, true}));
  toolbar().actionZoomIn()->trigger();
  toolbar().actionZoomOut()->trigger();
  // One step in and one out multiply by 1.25 and divide by it again; rounding to nine decimals
  // drops what floating point may leave over.
  EXPECT_DOUBLE_EQ(std::round(controller().currentScale() * 1e9) / 1e9, 1.0);
  EXPECT_FALSE(toolbar().actionNormalSize()->isEnabled()) << "back at 1.0";

  // The point at the centre of the view stays there, once the picture is larger than the view.
  const auto centre = [&] {
    // Turns the centre of the view into a point of the picture: the image's position, negative
    // once scrolled, is subtracted and the scale divided out. With a view 400 wide, the image at
    // -300 and a scale of 2.5 this gives (200 + 300) / 2.5 = 200.
    const ScrollAreaImageViewer& viewer = selectedViewer();
    const QSizeF half = QSizeF(viewer.viewport()->size()) / 2;
    return (QPointF(half.width(), half.height()) - QPointF(viewer.imageWidget()->pos())) /
           viewer.currentScale();
  };
  for (int step = 0; step < 11; ++step) {
    // Taken before the step. A picture that still fits has nothing to scroll, so its centre is not
    // compared.
    const bool larger = shownSize(selectedViewer()).width() > selectedViewer().viewport()->width();
    const QPointF before = centre();
    toolbar().actionZoomIn()->trigger();
    if (larger) {
      EXPECT_NEAR(centre().x(), before.x(), 1.0) << "zoom step " << step;
    }
  }
  // Eleven steps of 1.25 from 1.0 give about 11.64, which still allows one more.
  EXPECT_NEAR(controller().currentScale(), 11.64, 0.01);
  EXPECT_TRUE(toolbar().actionZoomIn()->isEnabled());
  EXPECT_EQ(shownSize(selectedViewer()), shownSize(referenceViewer()));
  EXPECT_NEAR(shownSize(selectedViewer()).width(), 200 * 11.64, 2);
  toolbar().actionZoomIn()->trigger();
  // The twelfth step reaches about 14.55, and there zooming in is switched off, with the reference
  // at the same scale.
  EXPECT_NEAR(controller().currentScale(), 14.55, 0.01);
  EXPECT_FALSE(toolbar().actionZoomIn()->isEnabled());
  EXPECT_NEAR(referenceViewer().currentScale(), 14.55, 0.01);

  // Returns to exactly 1.0, so the steps down are counted from a known scale: 1 / 11.64 is about
  // 0.086.
  toolbar().actionNormalSize()->trigger();
  for (int step = 0; step < 11; ++step)
    toolbar().actionZoomOut()->trigger();
  EXPECT_NEAR(controller().currentScale(), 0.086, 0.001);
  EXPECT_FALSE(toolbar().actionZoomOut()->isEnabled());

  toolbar().actionBestFit()->trigger();
  EXPECT_TRUE(controller().bestFit());
  EXPECT_EQ(buttons(), (std::vector<bool>{true, false, false, true, false}));
}

TEST_F(PictureDetailsTest, EqualDimensionsPanAndScrollTogether) {
  const core::FilePtr ref = picture("ref.png", {900, 800});
  const core::FilePtr dupe = picture("dupe.png", {900, 800}, Qt::darkRed);
  group({ref, dupe});
  show();
  select(dupe);
  // At its own size the picture of 900 by 800 is larger than a viewer in this dialog, so there is
  // room to scroll.
  toolbar().actionNormalSize()->trigger();
  // Normal size need not begin at the top left corner, so later positions are compared with this
  // one.
  const QPoint start = scrolled(selectedViewer());
  EXPECT_EQ(scrolled(referenceViewer()), start);
  drag(referenceViewer(), {50, 50}, {-30, -20});
  // Dragging the picture 30 to the left and 20 up raises the scroll values by 30 and 20.
  EXPECT_EQ(scrolled(referenceViewer()), start + QPoint(30, 20)) << "the picture follows the mouse";
  EXPECT_EQ(scrolled(selectedViewer()), start + QPoint(30, 20));
  // The link works both ways: the drag began in the reference viewer, this change begins in the
  // selected one.
  selectedViewer().horizontalScrollBar()->setValue(10);
  EXPECT_EQ(referenceViewer().horizontalScrollBar()->value(), 10);
}

TEST_F(PictureDetailsTest, DifferentDimensionsNeitherZoomNorPanTogether) {
  const core::FilePtr ref = picture("ref.png", {900, 800});
  const core::FilePtr dupe = picture("dupe.png", {700, 600}, Qt::darkRed);
  group({ref, dupe});
  show();
  select(dupe);
  // Zooming and scrolling together need equal dimensions; this flag is the condition the disabled
  // buttons reflect.
  EXPECT_FALSE(controller().sameDimensions());
  EXPECT_FALSE(toolbar().actionZoomIn()->isEnabled());
  EXPECT_FALSE(toolbar().actionZoomOut()->isEnabled());

  toolbar().actionNormalSize()->trigger();
  EXPECT_EQ(shownSize(selectedViewer()), QSize(700, 600)) << "each picture at its own size";
  EXPECT_EQ(shownSize(referenceViewer()), QSize(900, 800));
  EXPECT_FALSE(toolbar().actionZoomIn()->isEnabled());
  EXPECT_FALSE(toolbar().actionZoomOut()->isEnabled());
  EXPECT_FALSE(toolbar().actionSwap()->isEnabled());

  // Tried at normal size, where a notch would zoom two equal pictures, so it is the dimensions and
  // not best fit that stop it.
  wheel(selectedViewer(), {40, 40}, 120);
  EXPECT_DOUBLE_EQ(controller().currentScale(), 1.0) << "the wheel does nothing";
  EXPECT_DOUBLE_EQ(selectedViewer().currentScale(), 1.0);

  const QPoint reference_start = scrolled(referenceViewer());
  const QPoint selected_start = scrolled(selectedViewer());
  drag(selectedViewer(), {60, 60}, {-25, -15});
  EXPECT_EQ(scrolled(selectedViewer()), selected_start + QPoint(25, 15));
  EXPECT_EQ(scrolled(referenceViewer()), reference_start) << "the other picture stays";
  // A scroll bar moved directly is another way to scroll, and it must not reach the other viewer
  // either.
  selectedViewer().horizontalScrollBar()->setValue(0);
  EXPECT_EQ(scrolled(referenceViewer()), reference_start);
}

TEST_F(PictureDetailsTest, WheelZoomsAroundThePointer) {
  const core::FilePtr ref = picture("ref.png", {900, 800});
  const core::FilePtr dupe = picture("dupe.png", {900, 800}, Qt::darkRed);
  group({ref, dupe});
  show();
  select(dupe);
  wheel(selectedViewer(), {40, 40}, 120);
  EXPECT_DOUBLE_EQ(controller().currentScale(), 1.0) << "in best fit the wheel does not zoom";

  toolbar().actionNormalSize()->trigger();
  // A point away from the centre, so zooming around the middle of the view would not pass.
  const QPoint at(70, 50);
  // Gives the point of the picture below the mouse. With the image at -100 and scale 1 it is 70 +
  // 100 = 170; at 1.25 the image has to lie at 70 - 212.5 = -142.5 to keep it there. Positions are
  // whole pixels, hence the tolerance of 1.
  const auto under = [&](const ScrollAreaImageViewer& viewer) {
    return (QPointF(at) - QPointF(viewer.imageWidget()->pos())) / viewer.currentScale();
  };
  const QPointF before = under(selectedViewer());
  wheel(selectedViewer(), at, 120);
  EXPECT_DOUBLE_EQ(controller().currentScale(), 1.25);
  EXPECT_DOUBLE_EQ(referenceViewer().currentScale(), 1.25);
  EXPECT_TRUE(toolbar().actionNormalSize()->isEnabled());
  const QPointF after = under(selectedViewer());
  EXPECT_NEAR(after.x(), before.x(), 1.0) << "the point under the mouse stays under it";
  EXPECT_NEAR(after.y(), before.y(), 1.0);
  // The reference has to follow in position too, not only in scale.
  EXPECT_EQ(scrolled(referenceViewer()), scrolled(selectedViewer()));
  wheel(selectedViewer(), at, -120);
  EXPECT_NEAR(controller().currentScale(), 1.0, 1e-9);
}

TEST_F(PictureDetailsTest, SelectingTheReferenceEmptiesTheRightViewer) {
  const core::FilePtr ref = picture("ref.png", {200, 150});
  const core::FilePtr dupe = picture("dupe.png", {200, 150}, Qt::darkRed);
  group({ref, dupe});
  show();
  // The duplicate comes first so that the right viewer holds a picture, which selecting the
  // reference must then remove.
  select(dupe);
  EXPECT_TRUE(referenceViewer().isEnabled());
  select(ref);
  EXPECT_FALSE(selectedViewer().image().isNull());
  EXPECT_TRUE(selectedViewer().isEnabled());
  EXPECT_TRUE(referenceViewer().image().isNull());
  EXPECT_FALSE(referenceViewer().isEnabled());
  EXPECT_FALSE(toolbar().actionSwap()->isEnabled());
  // A single picture can still be shown at its own size, whereas swapping needs two.
  EXPECT_TRUE(toolbar().actionNormalSize()->isEnabled());
}

TEST_F(PictureDetailsTest, DeselectingDisablesEverything) {
  const core::FilePtr ref = picture("ref.png", {200, 150});
  const core::FilePtr dupe = picture("dupe.png", {200, 150}, Qt::darkRed);
  group({ref, dupe});
  show();
  select(dupe);
  // Leaves best fit first, so the last check shows that deselecting returns to it.
  toolbar().actionNormalSize()->trigger();
  select(nullptr);
  EXPECT_EQ(buttons(), std::vector<bool>(5, false));
  for (ScrollAreaImageViewer* viewer : {&selectedViewer(), &referenceViewer()}) {
    EXPECT_TRUE(viewer->image().isNull());
    EXPECT_FALSE(viewer->isEnabled());
  }
  EXPECT_TRUE(controller().bestFit());
}

TEST_F(PictureDetailsTest, AnUndecodablePictureShowsTheReasonNeverTheOldPicture) {
  const core::FilePtr ref = picture("ref.png", {300, 400});
  const core::FilePtr good = picture("good.png", {300, 400}, Qt::darkRed);
  // A picture file from the test data that cannot be decoded.
  const core::FilePtr bad = fixture("truncated.jpg");
  group({ref, good, bad});
  show();
  // A good picture is shown first, as only then could an old one be left standing.
  select(good);
  ASSERT_FALSE(selectedViewer().image().isNull());
  select(bad);
  EXPECT_TRUE(selectedViewer().image().isNull());
  // The image the viewer holds and the pixmap that is painted are separate, and both must be
  // empty.
  EXPECT_TRUE(selectedViewer().imageWidget()->pixmap().isNull());
  EXPECT_FALSE(selectedViewer().isEnabled());
  EXPECT_TRUE(selectedViewer().notice().contains("Could not decode"))
      << selectedViewer().notice().toStdString();
  EXPECT_TRUE(selectedViewer().notice().contains("truncated.jpg"));
  EXPECT_FALSE(referenceViewer().image().isNull()) << "the reference still shows";
  // The notice and the disabled state must go away with the next readable picture.
  select(good);
  EXPECT_TRUE(selectedViewer().notice().isEmpty());
  EXPECT_TRUE(selectedViewer().isEnabled());
}

TEST_F(PictureDetailsTest, PicturesAreShownUpright) {
  const core::FilePtr upright = fixture("upright.jpg");
  const core::FilePtr turned = fixture("turned_6.jpg");
  group({upright, turned});
  show();
  select(turned);
  // True only if the turn stored in the file is applied before the dimensions are compared.
  EXPECT_TRUE(controller().sameDimensions()) << "stored 400 x 300, shown 300 x 400";
  const QImage shown = controller().selectedPixmap().toImage();
  const QImage expected = controller().referencePixmap().toImage();
  ASSERT_EQ(shown.size(), QSize(300, 400));
  int largest = 0;
  // Points near three corners and in the middle; a picture turned the wrong way would put other
  // parts of the scene there.
  for (const QPoint at : {QPoint(10, 10), QPoint(290, 20), QPoint(150, 200), QPoint(20, 390)}) {
    const QColor a = shown.pixelColor(at);
    const QColor b = expected.pixelColor(at);
    // Keeps the largest difference of a single colour channel over the four points.
    largest = std::max({largest, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                        std::abs(a.blue() - b.blue())});
  }
  EXPECT_LE(largest, 24) << "re-encoding moves colours a little, a wrong turn a lot";
}

TEST_F(PictureDetailsTest, SwapLastsAsLongAsTheButtonIsHeld) {
  const core::FilePtr ref = picture("ref.png", {200, 150});
  const core::FilePtr dupe = picture("dupe.png", {200, 150}, Qt::darkRed);
  group({ref, dupe});
  show();
  select(dupe);
  // Copies of a pixmap share its cache key, so the keys tell which picture a viewer holds without
  // comparing pixels.
  const qint64 selected_key = controller().selectedPixmap().cacheKey();
  const qint64 reference_key = controller().referencePixmap().cacheKey();
  QToolButton* swap = toolbar().swapButton();
  ASSERT_NE(swap, nullptr);
  QHeaderView* columns = dialog->tableView()->horizontalHeader();

  // Press and release are sent apart, because the swap has to be seen while the button is down.
  QTest::mousePress(swap, Qt::LeftButton);
  EXPECT_EQ(selectedViewer().image().cacheKey(), reference_key);
  EXPECT_EQ(referenceViewer().image().cacheKey(), selected_key);
  // Asks which column stands at the first place on the screen; the columns of the table are moved
  // and not its data, so the header has to match the swapped viewers.
  EXPECT_EQ(columns->logicalIndex(0), 1) << "the Reference column first";
  QTest::mouseRelease(swap, Qt::LeftButton);
  EXPECT_EQ(selectedViewer().image().cacheKey(), selected_key);
  EXPECT_EQ(referenceViewer().image().cacheKey(), reference_key);
  EXPECT_EQ(columns->logicalIndex(0), 0);
}

TEST_F(PictureDetailsTest, AnotherGroupReturnsToBestFitTheSameGroupKeepsTheZoom) {
  const core::FilePtr ref = picture("ref.png", {200, 150});
  const core::FilePtr first = picture("first.png", {200, 150}, Qt::darkRed);
  const core::FilePtr second = picture("second.png", {200, 150}, Qt::darkGreen);
  const core::FilePtr other_ref = picture("other_ref.png", {200, 150}, Qt::darkBlue);
  const core::FilePtr other = picture("other.png", {200, 150}, Qt::darkMagenta);
  group({ref, first, second});
  // Adds to the first group instead of replacing it, so the test can move between the two.
  group({other_ref, other});
  show();
  select(first);
  // Normal size and one step in give 1.25, a scale that differs from both best fit and normal
  // size.
  toolbar().actionNormalSize()->trigger();
  toolbar().actionZoomIn()->trigger();
  select(second);
  EXPECT_FALSE(controller().bestFit());
  EXPECT_DOUBLE_EQ(controller().currentScale(), 1.25);
  // 200 x 1.25 is 250, and 150 x 1.25 is 187.5, shown as 188.
  EXPECT_EQ(shownSize(selectedViewer()), QSize(250, 188));
  select(other);
  EXPECT_TRUE(controller().bestFit());
  // Best fit reports a scale of 1.0 whatever size the picture is drawn at.
  EXPECT_DOUBLE_EQ(controller().currentScale(), 1.0);
  EXPECT_EQ(buttons(), (std::vector<bool>{true, false, false, true, false}));
}

// Larger than the preview that best fit scales from.
TEST_F(PictureDetailsTest, ResizingRefitsOnlyInBestFit) {
  // The sides are 5 to 4, so a view 250 wide and 400 high would fit the picture at 250 by 200.
  const QSize size(2500, 2000);
  const core::FilePtr ref = picture("ref.png", size);
  const core::FilePtr dupe = picture("dupe.png", size, Qt::darkRed);
  group({ref, dupe});
  show();
  select(dupe);
  const QSize fitted = shownSize(selectedViewer());
  EXPECT_EQ(fitted, size.scaled(selectedViewer().viewport()->size(), Qt::KeepAspectRatio));
  dialog->resize(800, 700);
  // The refit follows from resize events, so they have to be handled before the sizes are read.
  settle();
  const QSize refitted = shownSize(selectedViewer());
  EXPECT_GT(refitted.width(), fitted.width());
  EXPECT_EQ(refitted, size.scaled(selectedViewer().viewport()->size(), Qt::KeepAspectRatio));
  EXPECT_EQ(shownSize(referenceViewer()), refitted);

  // Outside best fit a smaller dialog must leave both pictures at their full size.
  toolbar().actionNormalSize()->trigger();
  dialog->resize(600, 560);
  settle();
  EXPECT_EQ(shownSize(selectedViewer()), size);
  EXPECT_EQ(shownSize(referenceViewer()), size);
}

TEST_F(PictureDetailsTest, ScrollBarsShowOnlyOutsideBestFitAndOnlyWhenAllowed) {
  const core::FilePtr ref = picture("ref.png", {900, 800});
  const core::FilePtr dupe = picture("dupe.png", {900, 800}, Qt::darkRed);
  group({ref, dupe});
  show();
  select(dupe);
  // Reads the policy anew at each call, as the actions below keep changing it.
  const auto policy = [&] { return selectedViewer().verticalScrollBarPolicy(); };
  EXPECT_EQ(policy(), Qt::ScrollBarAlwaysOff);
  for (const bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    // Set while the dialog is open; the next normal size must already follow it.
    prefs.details_dialog_viewers_show_scrollbars = allowed;
    toolbar().actionNormalSize()->trigger();
    EXPECT_EQ(policy(), allowed ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(referenceViewer().horizontalScrollBarPolicy(), policy());
    // Going back also enables normal size again; a disabled action ignores trigger(), so the
    // second pass would change nothing.
    toolbar().actionBestFit()->trigger();
    EXPECT_EQ(policy(), Qt::ScrollBarAlwaysOff);
  }
}

TEST_F(PictureDetailsTest, NoContextMenuOverTheViewers) {
  const core::FilePtr ref = picture("ref.png", {200, 150});
  group({ref, picture("dupe.png", {200, 150}, Qt::darkRed)});
  show();
  // Selecting the reference leaves the right viewer disabled, so the loop covers one enabled and
  // one disabled viewer.
  select(ref);
  ASSERT_FALSE(referenceViewer().isEnabled());
  ContextMenuCounter counter;
  // A context-menu event that a widget does not accept is passed on to its parents, so one let
  // through would be seen at the dialog or the window.
  window.installEventFilter(&counter);
  dialog->installEventFilter(&counter);
  for (ScrollAreaImageViewer* viewer : {&selectedViewer(), &referenceViewer()}) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            viewer->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(viewer->viewport(), &event);
  }
  EXPECT_EQ(counter.count, 0);
}

} // namespace

// FENNIKIN_SCREENSHOT names the PNG file of the dialog; otherwise it is only checked.
TEST_F(PictureDetailsTest, TheDialogPaintsBothPictures) {
  const core::FilePtr upright = fixture("upright.jpg");
  const core::FilePtr turned = fixture("turned_6.jpg");
  group({upright, turned});
  // Set before the dialog is shown, so the pictures are fitted to this size from the start.
  dialog->resize(502, 502);
  show();
  select(turned);
  const QImage grabbed = dialog->grab().toImage();
  // Writing the file is optional and its result is not checked; the test rests on the grabbed
  // image alone.
  if (const char* target = std::getenv("FENNIKIN_SCREENSHOT"))
    grabbed.save(QString::fromLocal8Bit(target));
  for (ScrollAreaImageViewer* viewer : {&selectedViewer(), &referenceViewer()}) {
    const fkqt::pe::ScalablePixmap& shown = *viewer->imageWidget();
    // The same point in the coordinates of the dialog, which the grabbed image uses.
    const QPoint centre = shown.mapTo(dialog, shown.rect().center());
    const QColor painted = grabbed.pixelColor(centre);
    // Read at the same place in the pixmap, which takes the pixmap to have the size at which the
    // widget draws it. A blank or misplaced picture would differ by more than the 8 allowed for
    // each channel.
    const QColor expected = shown.pixmap().toImage().pixelColor(shown.rect().center());
    EXPECT_NEAR(painted.red(), expected.red(), 8);
    EXPECT_NEAR(painted.green(), expected.green(), 8);
    EXPECT_NEAR(painted.blue(), expected.blue(), 8);
  }
}
