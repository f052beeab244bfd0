#pragma once

#include <QTableView>

namespace fkqt {

// The results table. The space bar marks instead of reaching Qt's own handling, and a double click
// opens files instead of starting an edit.
class ResultsView : public QTableView {
  Q_OBJECT

public:
  explicit ResultsView(QWidget* parent = nullptr);

signals:
  void spacePressed();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Emits doubleClicked with an invalid index: the coordinator acts on the selection.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace fkqt
