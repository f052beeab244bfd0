/*
 * Turns the space bar and double clicks into signals and accepts both events here; other keys go
 * Qt's usual way.
 */
#include "qt/results_view.h"

#include <QKeyEvent>
#include <QModelIndex>

namespace fkqt {

ResultsView::ResultsView(QWidget* parent) : QTableView(parent) {}

void ResultsView::keyPressEvent(QKeyEvent* event) {
  if (event->text() == QStringLiteral(" ")) {
    emit spacePressed();
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void ResultsView::mouseDoubleClickEvent(QMouseEvent* event) {
  emit doubleClicked(QModelIndex());
  event->accept();
}

} // namespace fkqt
