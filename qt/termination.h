#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace fkqt {

class Fennikin;

// Turns the interrupt, terminate and quit signals into the controller's terminationRequested on
// the GUI thread. The handler only sets a flag, all a signal handler may safely do; a repeating
// 500 ms timer looks at it, so a request is acted upon within half a second even when no other
// event arrives. Signals that come while no controller is set wait for one; one watch per process.
class TerminationWatch : public QObject {
  Q_OBJECT

public:
  static constexpr int INTERVAL_MS = 500;

  explicit TerminationWatch(QObject* parent = nullptr);
  ~TerminationWatch() override;

  void setController(Fennikin* controller) { controller_ = controller; }

private:
  void check();

  QPointer<Fennikin> controller_;
  QTimer timer_;
};

} // namespace fkqt
