/*
 * Turns each table row into a QAction owned by the target, skipping the icon, shortcut, handler or
 * slot that a row leaves empty.
 */
#include "qtlib/actions.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>

namespace qtlib {

void createActions(const std::vector<ActionSpec>& actions, QObject& target) {
  for (const ActionSpec& spec : actions) {
    auto* action = new QAction(&target);
    action->setObjectName(spec.name);
    if (!spec.icon.isEmpty())
      action->setIcon(QIcon(QStringLiteral(":/") + spec.icon));
    if (!spec.shortcut.isEmpty())
      action->setShortcut(QKeySequence(spec.shortcut, QKeySequence::PortableText));
    action->setText(spec.label);
    // The lambda keeps its own copy of the handler, so the table may be a temporary.
    if (spec.handler)
      QObject::connect(action, &QAction::triggered, &target,
                       [handler = spec.handler] { handler(); });
    if (spec.slot)
      *spec.slot = action;
  }
}

} // namespace qtlib
