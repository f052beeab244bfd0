#pragma once

#include <QList>

class QAction;

namespace fkqt {

// A page of the main window: its own actions, which the main window enables only while the page
// is current.
class Page {
public:
  virtual ~Page() = default;
  QList<QAction*> specific_actions;
};

// What the main window's page factory makes.
enum class PageKind { DirectoriesDialog, ResultWindow, IgnoreListDialog, ExcludeListDialog };

} // namespace fkqt
