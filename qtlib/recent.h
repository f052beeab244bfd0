#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QMenu;

namespace qtlib {

// A list of recently used items (paths as texts), newest first and without repeats, kept in a
// preference field and shown at the end of menus.
class Recent : public QObject {
  Q_OBJECT

public:
  // The items are read from `prefField`, which `app` owns. They are written back into it when `app`
  // emits willSavePrefs(), if it has that notification.
  Recent(QObject* app, QStringList& prefField, int maxItemCount = 10);

  // The item goes first; an older copy of it is dropped, and so are the items beyond the maximum.
  void insertItem(const QString& item);
  void clear();
  bool isEmpty() const { return items_.isEmpty(); }
  const QStringList& items() const { return items_; }

  // The entries the menu has now stay at its top; the items follow them.
  void addMenu(QMenu* menu);

signals:
  // The user chose `item` in a menu.
  void mustOpenItem(const QString& item);
  void itemsChanged();

private slots:
  void saveToPrefs();

private:
  struct MenuEntry {
    QPointer<QMenu> menu;
    qsizetype fixed_count;
  };

  void refreshMenus();
  void fillMenu(const MenuEntry& entry);

  QStringList& pref_field_;
  int max_item_count_;
  QStringList items_;
  QList<MenuEntry> menus_;
};

} // namespace qtlib
