#include "qt/details_dialog.h"

#include <cassert>

#include <QMainWindow>

#include "core/app/fennikin.h"
#include "qt/details_model.h"
#include "qt/details_table.h"
#include "qt/preferences.h"
#include "qt/results_host.h"

namespace fkqt {

namespace {

const QString GEOMETRY_KEY = QStringLiteral("DetailsWindowRect");

// Where a floating dock widget without a title bar can neither be moved nor docked again, so it
// is docked whenever its title bar is hidden.
constexpr bool DOCK_WITHOUT_TITLEBAR =
#ifdef Q_OS_LINUX
    false;
#else
    true;
#endif

} // namespace

DetailsDialog::DetailsDialog(QMainWindow& parent, ResultsHost& app)
    : QDockWidget(&parent), parent_(&parent), app_(&app), model_(&app.model().details_panel()) {
  setAllowedAreas(Qt::AllDockWidgetAreas);
}

DetailsDialog::~DetailsDialog() {
  // The dialog of a later page may have bound itself since.
  if (&model_->view() == static_cast<core::gui::DetailsPanelView*>(this))
    model_->set_view(nullptr);
}

void DetailsDialog::attach() {
  assert(tableView_ && "the mode's content makes the table");
  const bool stored = app_->prefs().get_value(GEOMETRY_KEY).isValid();
  const qtlib::DockPlacement placement = app_->prefs().restoreGeometry(GEOMETRY_KEY, *this);
  stored_docked_ = placement.docked;
  tableModel_ = std::make_unique<DetailsModel>(*model_, app_->prefs(), font());
  tableView_->setModel(tableModel_.get());
  model_->set_view(this);
  connect(&app_->prefsNotifier(), SIGNAL(willSavePrefs()), this, SLOT(appWillSavePrefs()));
  // On Linux the title bar follows the docked state.
  connect(this, &QDockWidget::topLevelChanged, this, [this] {
    if (shown_)
      update_options();
  });
  const Qt::DockWidgetArea area = placement.docked && placement.area != Qt::NoDockWidgetArea
                                      ? placement.area
                                      : Qt::BottomDockWidgetArea;
  parent_->addDockWidget(area, this);
  // A dialog that floated when the last run ended floats again where it was.
  if (stored && !placement.docked)
    setFloating(true);
}

void DetailsDialog::show() {
  if (!shown_ && stored_docked_)
    setFloating(false);
  shown_ = true;
  setVisible(true);
  update_options();
}

void DetailsDialog::update_options() {
  const Preferences& prefs = app_->prefs();
  const bool empty_titlebar = titleBarWidget() != nullptr;
  if (!prefs.details_dialog_titlebar_enabled) {
    if (DOCK_WITHOUT_TITLEBAR)
      setFloating(false);
    const bool hide = DOCK_WITHOUT_TITLEBAR || !isFloating();
    if (hide && !empty_titlebar)
      setTitleBarWidget(new QWidget(this));
    else if (!hide && empty_titlebar)
      removeEmptyTitleBar();
  } else if (empty_titlebar) {
    removeEmptyTitleBar();
  }
  DockWidgetFeatures features = this->features();
  features.setFlag(QDockWidget::DockWidgetVerticalTitleBar, prefs.details_dialog_vertical_titlebar);
  setFeatures(features);
}

void DetailsDialog::removeEmptyTitleBar() {
  QWidget* widget = titleBarWidget();
  setTitleBarWidget(nullptr);
  delete widget;
}

void DetailsDialog::refresh() {
  if (tableModel_)
    tableModel_->refresh();
}

void DetailsDialog::appWillSavePrefs() {
  if (shown_)
    app_->prefs().saveGeometry(GEOMETRY_KEY, *this);
}

} // namespace fkqt
