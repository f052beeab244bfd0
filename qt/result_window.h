#pragma once

#include <QMainWindow>

#include "core/gui/fennikin_gui_object.h"
#include "qt/page.h"

class QLabel;
class QTreeWidget;

namespace fkqt {

class Fennikin;

// The results page: the groups of the last scan or load, each reference with its duplicates
// below it, and the statistics line. Read-only; it follows the coordinator's results.
class ResultWindow : public QMainWindow, public Page, private core::gui::FennikinListener {
  Q_OBJECT

public:
  ResultWindow(Fennikin& app, QWidget* parent = nullptr);
  ~ResultWindow() override;

  QTreeWidget* resultsView = nullptr;
  QLabel* statsLabel = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void results_changed() override { refresh(); }
  void results_changed_but_keep_selection() override { refresh(); }
  void refresh();

  Fennikin& app_;
};

} // namespace fkqt
