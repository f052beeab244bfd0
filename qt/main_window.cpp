/*
 * Keeps the pages and their tabs, the shared menus and the window's closing in step. MainWindow
 * holds the common logic and reaches the tabs through virtual methods, which TabWindow answers
 * with a QTabWidget and TabBarWindow with a tab bar and a separate stack. A page is first created,
 * then given a tab; a change of current page leads to updateMenuBar, which compares the new page's
 * actions with those remembered from the previous one. Removing a tab does not delete its page, so
 * it can be shown again.
 */
#include "qt/main_window.h"

#include "core/app/fennikin.h"
#include "qt/app.h"
#include "qt/directories_dialog.h"
#include "qt/exclude_list_dialog.h"
#include "qt/ignore_list_dialog.h"
#include "qt/results_window.h"
#include "qtlib/screen.h"
#include "qtlib/text_conversion.h"
#include "tscommon/translation.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace fkqt {

namespace {

QString ui(const char* text) {
  return qtlib::to_qstring(tscommon::tr(text, "ui"));
}

// The cast crosses from QWidget to Page; a null page, or one that is not a Page such as
// IgnoreListDialog, has no actions of its own.
QList<QAction*> actions_of(QWidget* page) {
  auto* p = dynamic_cast<Page*>(page);
  return p ? p->specific_actions : QList<QAction*>{};
}

} // namespace

// Builds the menus but leaves placing the bar, and restoring the geometry, to the derived
// constructors: the virtual tab methods cannot reach them from here.
MainWindow::MainWindow(Fennikin& app) : app_(app) {
  setWindowTitle(QString::fromUtf8(Fennikin::NAME));
  resize(640, 480);
  menubar = new QMenuBar(this);
  menuFile = new QMenu(ui("File"), menubar);
  menuMark = new QMenu(ui("Mark"), menubar);
  menuActions = new QMenu(ui("Actions"), menubar);
  menuColumns = new QMenu(ui("Columns"), menubar);
  menuView = new QMenu(ui("View"), menubar);
  menuHelp = new QMenu(ui("Help"), menubar);
  menuList = {menuFile, menuMark, menuActions, menuColumns, menuView, menuHelp};

  actionToggleTabs = new QAction(ui("Show tab bar"), this);
  actionToggleTabs->setObjectName(QStringLiteral("actionToggleTabs"));
  actionToggleTabs->setCheckable(true);
  actionToggleTabs->setChecked(true);
  // `triggered` is not sent by setChecked, so toggleTabBar can set the check mark without calling
  // itself again.
  connect(actionToggleTabs, &QAction::triggered, this, &MainWindow::toggleTabBar);
  menuView->addAction(actionToggleTabs);
  menuView->addSeparator();
  connect(&app_, &Fennikin::willSavePrefs, this, &MainWindow::appWillSavePrefs);
}

MainWindow::~MainWindow() = default;

void MainWindow::restoreStoredGeometry() {
  const Preferences& prefs = app_.prefs();
  // Maximized wins over a stored rectangle; the window is centred when neither was stored.
  if (prefs.mainWindowIsMaximized) {
    setWindowState(windowState() | Qt::WindowMaximized);
  } else if (prefs.mainWindowRect) {
    setGeometry(*prefs.mainWindowRect);
  } else {
    qtlib::moveToScreenCenter(*this);
  }
}

QWidget* MainWindow::createPage(PageKind kind, QWidget* parent) {
  QWidget* page = nullptr;
  switch (kind) {
  case PageKind::DirectoriesDialog:
    page = new DirectoriesDialog(app_, this);
    break;
  case PageKind::ResultWindow:
    page = new ResultWindow(app_, parent ? parent : this);
    break;
  case PageKind::IgnoreListDialog:
    page = new IgnoreListDialog(app_.model().ignore_list_dialog(), parent ? parent : this);
    break;
  case PageKind::ExcludeListDialog:
    page = new ExcludeListDialog(app_.model().exclude_list_dialog(), app_, app_.prefs(),
                                 parent ? parent : this);
    break;
  }
  // Escape rejects a dialog page and hides it: its tab goes too rather than stay blank.
  if (auto* dialog = qobject_cast<QDialog*>(page))
    connect(dialog, &QDialog::finished, this, &MainWindow::onDialogAccepted);
  // Replaces an earlier page of this kind without deleting it. The QPointer turns null when the
  // page is destroyed, so page() then answers null instead of a dangling pointer.
  pages_[kind] = page;
  return page;
}

QWidget* MainWindow::page(PageKind kind) const {
  auto it = pages_.find(kind);
  return it == pages_.end() ? nullptr : it->second.data();
}

// The argument serves just to reject -1, which Qt sends when no page is left; the page itself is
// read from the current index.
void MainWindow::updateMenuBar(int page_index) {
  if (page_index < 0)
    return;
  QWidget* current = getWidgetAtIndex(getCurrentIndex());
  const QList<QAction*> current_actions = actions_of(current);
  // The first page has no predecessor whose actions need disabling, so it is merely remembered.
  if (last_index_ < 0) {
    last_index_ = getCurrentIndex();
    previous_widget_actions_ = current_actions;
    return;
  }
  const bool on_results = qobject_cast<ResultWindow*>(current) != nullptr;
  for (QMenu* menu : menuList) {
    // These menus belong to the results: on another page the whole menu is disabled and its
    // entries keep their state.
    if (menu == menuColumns || menu == menuActions || menu == menuMark) {
      menu->setEnabled(on_results);
      if (!on_results)
        continue;
    }
    for (QAction* action : menu->actions()) {
      // An action the new page shares with the previous one stays enabled, and one that only the
      // previous page had is disabled. An action of neither, such as "Show tab bar", is left
      // alone.
      if (current_actions.contains(action))
        action->setEnabled(true);
      else if (previous_widget_actions_.contains(action))
        action->setEnabled(false);
    }
  }
  auto* directories = qobject_cast<DirectoriesDialog*>(page(PageKind::DirectoriesDialog));
  if (directories)
    directories->actionShowResultsWindow->setEnabled(!on_results &&
                                                     page(PageKind::ResultWindow) != nullptr);
  // A list's action is available when its page exists and is not the one in front.
  const auto enableFor = [&](QAction* action, PageKind kind) {
    QWidget* list_page = page(kind);
    action->setEnabled(list_page && current != list_page);
  };
  enableFor(app_.actionIgnoreList, PageKind::IgnoreListDialog);
  enableFor(app_.actionExcludeList, PageKind::ExcludeListDialog);
  app_.actionDirectoriesWindow->setEnabled(current != directories);
  last_index_ = getCurrentIndex();
  previous_widget_actions_ = current_actions;
}

// addTab already takes the close button off the directories tab; this check also stops requests
// that arrive another way.
void MainWindow::onTabCloseRequested(int index) {
  if (getWidgetAtIndex(index) == page(PageKind::DirectoriesDialog))
    return;
  removeTab(index);
}

// Works only as a slot, since sender() is null in a direct call. Then, as for a dialog without a
// tab, the index is -1 and nothing is removed.
void MainWindow::onDialogAccepted() {
  auto* sender_page = qobject_cast<QWidget*>(sender());
  if (const int index = indexOfWidget(sender_page); index >= 0)
    removeTab(index);
}

void MainWindow::appWillSavePrefs() {
  Preferences& prefs = app_.prefs();
  prefs.mainWindowIsMaximized = isMaximized();
  // A maximized window's geometry is not stored, so the last normal rectangle in the preferences
  // survives.
  if (!isMaximized())
    prefs.mainWindowRect = geometry();
}

void MainWindow::toggleTabBar() {
  auto* source = qobject_cast<QAction*>(sender());
  // A triggered action has already flipped its check mark, so its state is the wanted one; without
  // a sending action the current state is inverted here.
  const bool visible = source ? source->isChecked() : !actionToggleTabs->isChecked();
  actionToggleTabs->setChecked(visible);
  setTabBarVisible(visible);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Sent rather than close(): a page that accepts would hide itself, and a later page may still
  // refuse the close, leaving the window open.
  for (int index = getCount() - 1; index >= 0; --index) {
    QCloseEvent page_event;
    QCoreApplication::sendEvent(getWidgetAtIndex(index), &page_event);
    if (!page_event.isAccepted()) {
      event->ignore();
      return;
    }
  }
  // Reached only when no page refused. With three tabs the order is 2, 1, 0: a refusal by 1 means
  // that 0 is not asked and nothing is saved.
  appWillSavePrefs();
  event->accept();
}

TabWindow::TabWindow(Fennikin& app) : MainWindow(app), tabWidget_(new QTabWidget(this)) {
  setMenuBar(menubar);
  tabWidget_->setDocumentMode(true);
  tabWidget_->setTabsClosable(true);
  tabWidget_->setContentsMargins(0, 0, 0, 0);
  setCentralWidget(tabWidget_);
  connect(tabWidget_, &QTabWidget::currentChanged, this, &TabWindow::updateMenuBar);
  connect(tabWidget_, &QTabWidget::tabCloseRequested, this, &TabWindow::onTabCloseRequested);
  // Comes last, once the menu bar and the central widget are in place.
  restoreStoredGeometry();
}

int TabWindow::addTab(QWidget* page, const QString& title, bool switchTo) {
  const int index = tabWidget_->addTab(page, title);
  // A null button removes the close button from this tab alone.
  if (qobject_cast<DirectoriesDialog*>(page))
    tabWidget_->tabBar()->setTabButton(index, QTabBar::RightSide, nullptr);
  if (switchTo)
    tabWidget_->setCurrentIndex(index);
  return index;
}

int TabWindow::indexOfWidget(QWidget* page) const {
  // A null page answers -1, the same as a page without a tab.
  return page ? tabWidget_->indexOf(page) : -1;
}
void TabWindow::setCurrentIndex(int index) {
  tabWidget_->setCurrentIndex(index);
}
void TabWindow::removeTab(int index) {
  // QTabWidget only takes the page out; the widget itself is not deleted.
  tabWidget_->removeTab(index);
}
bool TabWindow::isTabVisible(int index) const {
  return tabWidget_->isTabVisible(index);
}
int TabWindow::getCurrentIndex() const {
  return tabWidget_->currentIndex();
}
QWidget* TabWindow::getWidgetAtIndex(int index) const {
  return tabWidget_->widget(index);
}
int TabWindow::getCount() const {
  return tabWidget_->count();
}
void TabWindow::setTabBarVisible(bool visible) {
  tabWidget_->tabBar()->setVisible(visible);
}

// Two widgets must keep equal indexes. Selection runs from bar to stack: a clicked tab changes the
// stack, whose own signal updates the menus. Removal runs from stack to bar: widgetRemoved carries
// the index of the tab to drop.
TabBarWindow::TabBarWindow(Fennikin& app)
    : MainWindow(app), tabBar_(new QTabBar), stack_(new QStackedWidget) {
  tabBar_->setTabsClosable(true);
  tabBar_->setDocumentMode(true);
  tabBar_->setExpanding(false);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(menubar, 0, Qt::AlignTop);
  top->addWidget(tabBar_, 1, Qt::AlignTop);
  layout->addLayout(top);
  layout->addWidget(stack_, 1);
  setCentralWidget(central);
  connect(tabBar_, &QTabBar::currentChanged, this, [this](int index) {
    // The bar sends -1 when it loses its last tab, and its index must also exist in the stack.
    if (index >= 0 && index < stack_->count())
      stack_->setCurrentIndex(index);
  });
  connect(tabBar_, &QTabBar::tabCloseRequested, this, &TabBarWindow::onTabCloseRequested);
  connect(stack_, &QStackedWidget::currentChanged, this, &TabBarWindow::updateMenuBar);
  connect(stack_, &QStackedWidget::widgetRemoved, tabBar_, &QTabBar::removeTab);
  restoreStoredGeometry();
}

int TabBarWindow::addTab(QWidget* page, const QString& title, bool switchTo) {
  // The page enters the stack first because inserting a first tab makes the bar send
  // currentChanged(0), which must find its page there. Both append: with two pages present, the
  // new index is 2 in each.
  const int index = stack_->addWidget(page);
  tabBar_->insertTab(index, title);
  if (qobject_cast<DirectoriesDialog*>(page))
    tabBar_->setTabButton(index, QTabBar::RightSide, nullptr);
  if (switchTo)
    setCurrentIndex(index);
  return index;
}

int TabBarWindow::indexOfWidget(QWidget* page) const {
  return page ? stack_->indexOf(page) : -1;
}
void TabBarWindow::setCurrentIndex(int index) {
  // Set on the bar, which passes it to the stack; changing the stack alone would leave the old tab
  // highlighted.
  tabBar_->setCurrentIndex(index);
}
void TabBarWindow::removeTab(int index) {
  // An index out of range gives null and nothing happens. Otherwise the stack's signal removes the
  // tab, so removing it here too would drop a second one.
  if (QWidget* page = stack_->widget(index))
    stack_->removeWidget(page);
}
bool TabBarWindow::isTabVisible(int index) const {
  return tabBar_->isTabVisible(index);
}
int TabBarWindow::getCurrentIndex() const {
  // Read from the stack, whose signal drives updateMenuBar, so that index and page agree while the
  // bar is still catching up.
  return stack_->currentIndex();
}
QWidget* TabBarWindow::getWidgetAtIndex(int index) const {
  return stack_->widget(index);
}
int TabBarWindow::getCount() const {
  return stack_->count();
}
void TabBarWindow::setTabBarVisible(bool visible) {
  tabBar_->setVisible(visible);
}

} // namespace fkqt
