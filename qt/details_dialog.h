#pragma once

#include <memory>

#include <QDockWidget>

#include "core/gui/details_panel.h"

class QMainWindow;

namespace fkqt {

class DetailsModel;
class DetailsTable;
class ResultsHost;

// The selected duplicate beside its group's reference, docked in the results page or floating
// above it. A mode's dialog builds its content in its constructor and then calls attach().
class DetailsDialog : public QDockWidget, public core::gui::DetailsPanelView {
  Q_OBJECT

public:
  ~DetailsDialog() override;

  DetailsTable* tableView() const { return tableView_; }
  DetailsModel* tableModel() const { return tableModel_.get(); }
  bool shown() const { return shown_; }

  // On the first show, a dialog stored as docked is docked; then the title-bar preferences apply.
  void show();
  // Applies the title-bar preferences.
  void update_options();
  void refresh() override;

public slots:
  // Stores the geometry, once the dialog has been shown in this run.
  void appWillSavePrefs();

protected:
  DetailsDialog(QMainWindow& parent, ResultsHost& app);

  // After the content is built: restores the geometry, binds the table and the details panel,
  // listens to willSavePrefs and docks the dialog in the page.
  void attach();

  // The mode's content sets it.
  DetailsTable* tableView_ = nullptr;

private:
  // Brings the normal title bar back.
  void removeEmptyTitleBar();

  QMainWindow* parent_;
  ResultsHost* app_;
  core::gui::DetailsPanel* model_;
  std::unique_ptr<DetailsModel> tableModel_;
  bool shown_ = false;
  bool stored_docked_ = false;
};

} // namespace fkqt
