#pragma once

#include <memory>

#include <QList>
#include <QMainWindow>

#include "qt/page.h"
#include "qt/results_host.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;

namespace qtlib {
class SearchEdit;
}

namespace fkqt {

class ResultsModel;
class ResultsView;
class StatsLabel;

// The results page: the coordinator's result table with its actions, menus and statistics line.
// A new page replaces the old one whenever the coordinator makes a new result table, which must
// exist when the page is made.
class ResultWindow : public QMainWindow, public Page {
  Q_OBJECT

public:
  explicit ResultWindow(ResultsHost& host, QWidget* parent = nullptr);
  ~ResultWindow() override;

  ResultsHost& app() const { return *app_; }
  ResultsModel& resultsModel() const { return *resultsModel_; }
  ResultsView& resultsView() const { return *resultsView_; }
  qtlib::SearchEdit& searchField() const { return *searchField_; }
  QLabel& statusLabel() const { return *statusLabel_; }

  // The menus of the page's menu bar, in its order.
  QMenu* menuFile = nullptr;
  QMenu* menuMark = nullptr;
  QMenu* menuActions = nullptr;
  QMenu* menuColumns = nullptr;
  QMenu* menuView = nullptr;
  QMenu* menuHelp = nullptr;
  // Shown by the "Actions" button, by actionActions and as the table's context menu.
  QMenu* actionsPopup = nullptr;

  QAction* actionDetails = nullptr;
  QAction* actionActions = nullptr;
  QAction* actionPowerMarker = nullptr;
  QAction* actionDelta = nullptr;
  QAction* actionDeleteMarked = nullptr;
  QAction* actionMoveMarked = nullptr;
  QAction* actionCopyMarked = nullptr;
  QAction* actionRemoveMarked = nullptr;
  QAction* actionReprioritize = nullptr;
  QAction* actionRemoveSelected = nullptr;
  QAction* actionIgnoreSelected = nullptr;
  QAction* actionMakeSelectedReference = nullptr;
  QAction* actionOpenSelected = nullptr;
  QAction* actionRevealSelected = nullptr;
  QAction* actionRenameSelected = nullptr;
  QAction* actionMarkAll = nullptr;
  QAction* actionMarkNone = nullptr;
  QAction* actionInvertMarking = nullptr;
  QAction* actionMarkSelected = nullptr;
  QAction* actionExportToHTML = nullptr;
  QAction* actionExportToCSV = nullptr;
  QAction* actionSaveResults = nullptr;
  QAction* actionInvokeCustomCommand = nullptr;

  QPushButton* actionsButton = nullptr;
  QPushButton* detailsButton = nullptr;
  QCheckBox* dupesOnlyCheckBox = nullptr;
  QCheckBox* deltaValuesCheckBox = nullptr;

  // The new state is `checked`, from whichever control sent it; both controls then show the
  // result table's state.
  void powerMarkerTriggered(bool checked);
  void deltaTriggered(bool checked);
  // Opens the editor on the name of the current row.
  void renameTriggered();
  // The re-prioritize dialog, modal, over a fresh model; accepted, the groups are re-ordered.
  void reprioritizeTriggered();
  // Asks for a file name, then saveResultsAs.
  void saveResultsTriggered();
  // ".fennikin" is appended unless present; the path goes first in the recent results.
  void saveResultsAs(const QString& name);
  // `entry` is a Columns menu entry.
  void columnToggled(QAction* entry);
public slots:
  // Stores the page's geometry and the column layout.
  void appWillSavePrefs();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void setupActions();
  // The exports show the table's visible columns in the user's order.
  void passExportColumns();
  void setupMenus();
  void setupUi();
  void fillColumnsMenu();
  void restoreWindowGeometry();
  void showActionsPopup(const QPoint& global_pos);

  ResultsHost* app_;
  ResultsView* resultsView_ = nullptr;
  std::unique_ptr<ResultsModel> resultsModel_;
  qtlib::SearchEdit* searchField_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  StatsLabel* stats_ = nullptr;
};

} // namespace fkqt
