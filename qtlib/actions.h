#pragma once

#include <functional>
#include <vector>

#include <QString>

class QAction;
class QObject;

namespace qtlib {

// One row of an action table.
struct ActionSpec {
  // The action's object name, by which findChild<QAction*>() finds it on its owner.
  QString name;
  // Where the owner keeps the action; may be null.
  QAction** slot = nullptr;
  // In QKeySequence's portable text form ("Ctrl+Q"); empty for none.
  QString shortcut;
  // A name in the resource bundle (":/" + icon); empty for none.
  QString icon;
  QString label;
  std::function<void()> handler;
};

// Creates one action per row, owned by `target`, and stores it under its name.
void createActions(const std::vector<ActionSpec>& actions, QObject& target);

} // namespace qtlib
