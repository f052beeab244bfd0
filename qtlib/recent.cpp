#include "qtlib/recent.h"

#include <QAction>
#include <QMenu>

#include "qtlib/trans.h"

namespace qtlib {

Recent::Recent(QObject* app, QStringList& prefField, int maxItemCount)
    : QObject(app), pref_field_(prefField), max_item_count_(maxItemCount), items_(prefField) {
  // The store may have been edited by hand.
  items_.removeDuplicates();
  if (items_.size() > max_item_count_)
    items_.resize(max_item_count_);
  if (app && app->metaObject()->indexOfSignal("willSavePrefs()") >= 0)
    connect(app, SIGNAL(willSavePrefs()), this, SLOT(saveToPrefs()));
}

void Recent::insertItem(const QString& item) {
  items_.removeAll(item);
  items_.prepend(item);
  if (items_.size() > max_item_count_)
    items_.resize(max_item_count_);
  refreshMenus();
  emit itemsChanged();
}

void Recent::clear() {
  items_.clear();
  refreshMenus();
  emit itemsChanged();
}

void Recent::addMenu(QMenu* menu) {
  MenuEntry entry{menu, menu->actions().size()};
  menus_.push_back(entry);
  fillMenu(entry);
}

void Recent::saveToPrefs() {
  pref_field_ = items_;
}

void Recent::refreshMenus() {
  menus_.removeIf([](const MenuEntry& entry) { return entry.menu.isNull(); });
  for (const MenuEntry& entry : menus_)
    fillMenu(entry);
}

void Recent::fillMenu(const MenuEntry& entry) {
  QMenu* menu = entry.menu;
  const QList<QAction*> actions = menu->actions();
  for (qsizetype i = entry.fixed_count; i < actions.size(); ++i) {
    menu->removeAction(actions[i]);
    // The entry being chosen may be the one that refreshes the menu: it goes once its signal ends.
    actions[i]->deleteLater();
  }
  for (const QString& item : items_) {
    // A "&" in a path would otherwise mark a shortcut letter and vanish from the entry.
    QAction* action =
        menu->addAction(QString(item).replace(QLatin1Char('&'), QStringLiteral("&&")));
    connect(action, &QAction::triggered, this, [this, item] {
      emit mustOpenItem(item);
      refreshMenus();
    });
  }
  menu->addSeparator();
  menu->addAction(qtlib::tr("Clear List"), this, &Recent::clear);
}

} // namespace qtlib
