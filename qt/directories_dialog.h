#pragma once

#include <QMainWindow>
#include <QString>

#include "qt/app_mode.h"
#include "qt/page.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeView;

namespace qtlib {
class RadioBox;
class Recent;
} // namespace qtlib

namespace fkqt {

class DirectoriesDelegate;
class DirectoriesModel;
class Fennikin;

// The first page: the application mode, the scan type, the folders to scan with their states,
// loading and saving folder selections and results, and the Scan button. It also decides whether
// the application may end, since it alone asks about unsaved results.
class DirectoriesDialog : public QMainWindow, public Page {
  Q_OBJECT

public:
  DirectoriesDialog(Fennikin& app, QWidget* parent = nullptr);

  QAction* actionLoadResults = nullptr;
  QAction* actionShowResultsWindow = nullptr;
  QAction* actionAddFolder = nullptr;
  QAction* actionLoadDirectories = nullptr;
  QAction* actionSaveDirectories = nullptr;

  qtlib::RadioBox* appModeRadioBox = nullptr;
  QComboBox* scanTypeComboBox = nullptr;
  QPushButton* showPreferencesButton = nullptr;
  QTreeView* treeView = nullptr;
  QPushButton* addFolderButton = nullptr;
  QPushButton* removeFolderButton = nullptr;
  QPushButton* loadResultsButton = nullptr;
  QPushButton* scanButton = nullptr;
  DirectoriesModel* directoriesModel = nullptr;
  qtlib::Recent* recentFolders = nullptr;
  // Where the next "Add Folder..." chooser opens.
  QString lastAddedFolder;

  void appModeButtonSelected(int index);
  void scanTypeChanged(int index);
  void addFolderTriggered();
  void removeFolderButtonClicked();
  void loadResultsTriggered();
  void loadDirectoriesTriggered();
  void saveDirectoriesTriggered();
  void scanButtonClicked();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void setupUi();
  void setupMenu();
  void _updateScanTypeList();
  void _updateActionsState();
  void _updateAddButton();
  void _updateLoadResultsButton();
  void _updateRemoveButton();
  void appWillSavePrefs();
  AppMode appMode() const;

  Fennikin& app_;
  DirectoriesDelegate* directoriesDelegate_ = nullptr;
  QMenu* menuRecentFolders_ = nullptr;
  QMenu* menuLoadRecent_ = nullptr;
  QMenu* menuRecentResults_ = nullptr;
  // While the list is being filled, its index changes are not the user's.
  bool fillingScanTypes_ = false;
};

} // namespace fkqt
