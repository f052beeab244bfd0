#pragma once

#include <functional>
#include <memory>

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace testing_support {

// Runs `answer` on the next modal dialog of class `Dialog` once it is up. A modal dialog runs
// its own event loop, so a test cannot answer it in line; the answer must close the dialog. The
// returned flag tells whether the dialog came.
template <class Dialog>
std::shared_ptr<bool> answer_modal(std::function<void(Dialog&)> answer, int timeout_ms = 10000) {
  auto answered = std::make_shared<bool>(false);
  // Owned by the application, so that a dialog that never comes leaks nothing.
  auto* timer = new QTimer(QCoreApplication::instance());
  auto waited = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [=] {
    *waited += timer->interval();
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) {
      if (*waited > timeout_ms)
        timer->deleteLater();
      return;
    }
    timer->stop();
    timer->deleteLater();
    *answered = true;
    answer(*dialog);
  });
  timer->start(5);
  return answered;
}

} // namespace testing_support
