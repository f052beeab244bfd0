#pragma once

#include <map>

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "qt/page.h"

class QAction;
class QMenu;
class QMenuBar;
class QStackedWidget;
class QTabBar;
class QTabWidget;

namespace fkqt {

class Fennikin;

// The window that holds every page as a tab, and the menu bar whose six menus the pages fill. The
// pages' own actions are enabled only while their page is current; the close request of the whole
// application goes to the pages, the directories page having the last word.
class MainWindow : public QMainWindow {
  Q_OBJECT

public:
  ~MainWindow() override;

  // A page of that kind, remembered as the last of its kind; it gets no tab until addTab.
  QWidget* createPage(PageKind kind, QWidget* parent = nullptr);
  QWidget* page(PageKind kind) const;

  // Appends a tab for `page` and answers its index; the directories page's tab has no close button.
  virtual int addTab(QWidget* page, const QString& title, bool switchTo) = 0;
  void showTab(QWidget* page) { setCurrentIndex(indexOfWidget(page)); }
  // -1 when the page has no tab.
  virtual int indexOfWidget(QWidget* page) const = 0;
  virtual void setCurrentIndex(int index) = 0;
  virtual void removeTab(int index) = 0;
  virtual bool isTabVisible(int index) const = 0;
  virtual int getCurrentIndex() const = 0;
  virtual QWidget* getWidgetAtIndex(int index) const = 0;
  virtual int getCount() const = 0;

  void updateMenuBar(int page_index);
  // The page keeps living without its tab; the directories tab never closes.
  void onTabCloseRequested(int index);
  void onDialogAccepted();
  void appWillSavePrefs();

  QMenuBar* menubar = nullptr;
  QMenu* menuFile = nullptr;
  QMenu* menuMark = nullptr;
  QMenu* menuActions = nullptr;
  QMenu* menuColumns = nullptr;
  QMenu* menuView = nullptr;
  QMenu* menuHelp = nullptr;
  QList<QMenu*> menuList;
  QAction* actionToggleTabs = nullptr;

protected:
  explicit MainWindow(Fennikin& app);
  // The stored geometry, or the centre of the screen; called once the variant has built itself.
  void restoreStoredGeometry();
  virtual void setTabBarVisible(bool visible) = 0;
  void closeEvent(QCloseEvent* event) override;

  Fennikin& app_;

private:
  void toggleTabBar();

  std::map<PageKind, QPointer<QWidget>> pages_;
  int last_index_ = -1;
  QList<QAction*> previous_widget_actions_;
};

// The variant with a tab widget below the menu bar.
class TabWindow : public MainWindow {
  Q_OBJECT

public:
  explicit TabWindow(Fennikin& app);

  int addTab(QWidget* page, const QString& title, bool switchTo = false) override;
  int indexOfWidget(QWidget* page) const override;
  void setCurrentIndex(int index) override;
  void removeTab(int index) override;
  bool isTabVisible(int index) const override;
  int getCurrentIndex() const override;
  QWidget* getWidgetAtIndex(int index) const override;
  int getCount() const override;

protected:
  void setTabBarVisible(bool visible) override;

private:
  QTabWidget* tabWidget_;
};

// The variant that saves a row: the tab bar sits beside the menu bar, above a stack of pages. The
// stack leads: a page enters it first, and leaving it removes the tab at the same index.
class TabBarWindow : public MainWindow {
  Q_OBJECT

public:
  explicit TabBarWindow(Fennikin& app);

  int addTab(QWidget* page, const QString& title, bool switchTo = true) override;
  int indexOfWidget(QWidget* page) const override;
  void setCurrentIndex(int index) override;
  void removeTab(int index) override;
  bool isTabVisible(int index) const override;
  int getCurrentIndex() const override;
  QWidget* getWidgetAtIndex(int index) const override;
  int getCount() const override;

protected:
  void setTabBarVisible(bool visible) override;

private:
  QTabBar* tabBar_;
  QStackedWidget* stack_;
};

} // namespace fkqt
