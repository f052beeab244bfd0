/*
 * Shows the first selected file's picture beside its group's reference, above the table of
 * details. refresh() and showEvent() lead to updateViewers(), which looks the pair up in the
 * results and hands it to the controller. A new size of the dialog or of the top panel leads to
 * resized(), which evens out the viewers and has the pictures fitted again. The swap button acts
 * on the controller, whose swappedChanged signal brings the table's columns into the same order.
 * The controller is made last in setupUi(), so methods that events may reach earlier check it for
 * null.
 */
#include "qt/pe/details_dialog.h"

#include <algorithm>

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

#include "core/app/fennikin.h"
#include "qt/details_model.h"
#include "qt/details_table.h"
#include "qt/pe/image_viewer.h"
#include "qt/pe/scroll_area_controller.h"
#include "qt/pe/viewer_toolbar.h"
#include "qt/preferences.h"
#include "qt/results_host.h"
#include "qt/ui_text.h"

namespace fkqt::pe {

namespace {

// The desktop theme's icons are offered on Linux alone, where the user may prefer ours.
bool useThemeIcons(const Preferences& prefs) {
#ifdef Q_OS_LINUX
  return !prefs.details_dialog_override_theme_icons;
#else
  (void)prefs;
  return false;
#endif
}

} // namespace

DetailsDialog::DetailsDialog(QMainWindow& parent, ResultsHost& app)
    : fkqt::DetailsDialog(parent, app), app_(&app) {
  setupUi();
  attach();
}

// Defaulted here and not in the header, where ScrollAreaController is only declared: the
// unique_ptr needs the complete type to delete it.
DetailsDialog::~DetailsDialog() = default;

void DetailsDialog::setupUi() {
  setWindowTitle(trui("Details"));
  resize(502, 502);
  setMinimumSize(250, 250);

  splitter_ = new QSplitter(Qt::Vertical, this);
  top_panel_ = new QFrame(splitter_);
  top_panel_->setFrameShape(QFrame::StyledPanel);
  // Moving the splitter resizes this panel without resizing the dialog, so resizeEvent() alone
  // would miss it.
  top_panel_->installEventFilter(this);
  // No menu over the pictures, not even the page's own behind a disabled viewer.
  top_panel_->setContextMenuPolicy(Qt::PreventContextMenu);

  auto* grid = new QGridLayout(top_panel_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(1);
  selected_image_ = new ScrollAreaImageViewer(top_panel_);
  selected_image_->setObjectName(QStringLiteral("selectedImage"));
  reference_image_ = new ScrollAreaImageViewer(top_panel_);
  reference_image_->setObjectName(QStringLiteral("referenceImage"));
  toolbar_ = new ViewerToolBar(useThemeIcons(app_->prefs()), top_panel_);
  grid->addWidget(selected_image_, 0, 0, 3, 1);
  grid->addWidget(toolbar_, 1, 1, Qt::AlignCenter);
  grid->addWidget(reference_image_, 0, 2, 3, 1);
  // Equal stretch gives both viewers the same share of the width, 32 parts each to the toolbar's
  // 2.
  grid->setColumnStretch(0, 32);
  grid->setColumnStretch(1, 2);
  grid->setColumnStretch(2, 32);
  grid->setColumnMinimumWidth(1, 10);
  grid->setRowStretch(0, 1);
  grid->setRowStretch(1, 24);
  grid->setRowStretch(2, 1);

  tableView_ = new DetailsTable(splitter_);
  tableView_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
  splitter_->addWidget(top_panel_);
  splitter_->addWidget(tableView_);
  splitter_->setStretchFactor(0, 8);
  splitter_->setStretchFactor(1, 1);
  setWidget(splitter_);

  // Held as a member, the controller is destroyed before the base class deletes the child widgets
  // it was given.
  controller_ = std::make_unique<ScrollAreaController>(*selected_image_, *reference_image_,
                                                       *toolbar_, app_->prefs());
  // Swapped exactly while the button is held down.
  QToolButton* swap = toolbar_->swapButton();
  // With the controller as context object, the connection ends when the controller does, so the
  // lambda cannot run on a null controller_.
  connect(swap, &QToolButton::pressed, controller_.get(),
          [this] { controller_->setSwapped(true); });
  connect(swap, &QToolButton::released, controller_.get(),
          [this] { controller_->setSwapped(false); });
  connect(controller_.get(), &ScrollAreaController::swappedChanged, this,
          &DetailsDialog::orderColumns);
}

void DetailsDialog::refresh() {
  fkqt::DetailsDialog::refresh();
  orderColumns();
  // A hidden dialog loads no pictures; showEvent() catches up with the selection.
  if (isVisible())
    updateViewers();
}

void DetailsDialog::updateViewers() {
  if (!controller_)
    return;
  core::Fennikin& model = app_->model();
  const std::vector<core::FilePtr>& selected = model.selected_dupes();
  // The check for an empty selection keeps front() off an empty vector. A selected file without a
  // group ends up the same way, with both viewers reset.
  const core::GroupPtr group =
      selected.empty() ? nullptr : model.results().get_group_of_duplicate(selected.front().get());
  if (!group) {
    controller_->resetViewers();
    return;
  }
  controller_->updateView(group->ref(), selected.front(), group);
}

void DetailsDialog::showEvent(QShowEvent* event) {
  // As tall as its lines and its header, and no taller.
  QHeaderView* rows = tableView_->verticalHeader();
  const int row_height = rows->defaultSectionSize();
  const int header_height =
      std::max(rows->sectionSize(0), tableView_->horizontalHeader()->sizeHint().height());
  // For example, 6 rows of 24, a header of 26, a frame of 1 on each side and a handle of 5 give
  // 144 + 26 + 2 + 5 = 177.
  const int table_height = row_height * tableModel()->rowCount() + header_height +
                           2 * tableView_->frameWidth() + splitter_->handleWidth();
  tableView_->setMaximumHeight(table_height);
  // The first time, once docked or floating at its size, every line shows and the pictures take
  // the rest, the toolbar whole; the user moves the splitter from there.
  if (!sized_) {
    sized_ = true;
    // The zero timer waits for the event loop, as the splitter may not have its final height yet.
    QTimer::singleShot(0, this, [this, table_height] {
      const int total = splitter_->height();
      // The pictures' minimum comes first. If they need 380 and the table wants 177, a total of
      // 500 gives the table 120, and a total of 700 gives it 177 and the pictures 523.
      const int table = std::clamp(total - top_panel_->minimumSizeHint().height(), 0, table_height);
      splitter_->setSizes({total - table, table});
    });
  }
  fkqt::DetailsDialog::showEvent(event);
  evenOutViewers();
  updateViewers();
}

void DetailsDialog::resizeEvent(QResizeEvent* event) {
  fkqt::DetailsDialog::resizeEvent(event);
  resized();
}

bool DetailsDialog::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed, and still goes on to the base class.
  if (watched == top_panel_ && event->type() == QEvent::Resize)
    resized();
  return fkqt::DetailsDialog::eventFilter(watched, event);
}

void DetailsDialog::resized() {
  evenOutViewers();
  if (controller_)
    controller_->fitImages();
}

void DetailsDialog::evenOutViewers() {
  // A direct resize lasts only until the grid lays the viewers out again, so this is repeated
  // after each change of size.
  if (selected_image_->width() > reference_image_->width())
    selected_image_->resize(reference_image_->size());
}

void DetailsDialog::orderColumns() {
  if (!controller_)
    return;
  QHeaderView* columns = tableView_->horizontalHeader();
  // Compares the present order with the wanted one before swapping. refresh() calls this each
  // time, and an unconditional swap would flip the columns back and forth.
  const bool reference_first = columns->visualIndex(0) == 1;
  if (reference_first != controller_->swapped())
    columns->swapSections(0, 1);
}

} // namespace fkqt::pe
