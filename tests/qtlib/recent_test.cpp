/*
 * Tests a list of recent items that is bound to a string list owned by another object. Each test
 * makes the app first and hands its field to Recent, so the app and the field outlive the list
 * that writes to them. Items are inserted directly, or chosen through the actions of a menu, and
 * the outcome is read from items(), from the field or from the texts of the menu.
 */
#include "qtlib/recent.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

// Stands in for the controller: owns the preference field and announces the saving of preferences.
class RecentTestApp : public QObject {
  Q_OBJECT

public:
  QStringList field;

signals:
  void willSavePrefs();
};

namespace {

using qtlib::Recent;

QStringList entry_texts(const QMenu& menu) {
  QStringList out;
  for (const QAction* action : menu.actions())
    out.push_back(action->isSeparator() ? QStringLiteral("---") : action->text());
  return out;
}

// Counts down with both ends included, so numbered(12, 3) gives ten entries, "/r12" to "/r3".
QStringList numbered(int from, int to) {
  QStringList out;
  for (int i = from; i >= to; --i)
    out.push_back(QStringLiteral("/r%1").arg(i));
  return out;
}

TEST(Recent, NewestFirstWithoutRepeatsAndAtMostTenItems) {
  RecentTestApp app;
  Recent recent(&app, app.field);
  QSignalSpy changed(&recent, &Recent::itemsChanged);
  for (int i = 1; i <= 12; ++i)
    recent.insertItem(QStringLiteral("/r%1").arg(i));
  // Twelve inserts against the default limit of ten push "/r1" and "/r2" off the end.
  EXPECT_EQ(recent.items(), numbered(12, 3));
  EXPECT_EQ(changed.size(), 12);

  // An item already third moves to the front.
  recent.insertItem(QStringLiteral("/r10"));
  EXPECT_EQ(recent.items().size(), 10);
  EXPECT_EQ(recent.items().mid(0, 4), (QStringList{"/r10", "/r12", "/r11", "/r9"}));
}

TEST(Recent, ReadsItsPreferenceFieldAndWritesItBackWhenPrefsAreSaved) {
  RecentTestApp app;
  app.field = QStringList{"/b", "/a", "/b"};
  Recent recent(&app, app.field, 2);
  EXPECT_EQ(recent.items(), (QStringList{"/b", "/a"}));
  recent.insertItem(QStringLiteral("/c"));
  // An insertion leaves the field alone; only willSavePrefs copies the list there. With the limit
  // of 2, "/c" has pushed "/a" out by then.
  EXPECT_EQ(app.field, (QStringList{"/b", "/a", "/b"}));
  emit app.willSavePrefs();
  EXPECT_EQ(app.field, (QStringList{"/c", "/b"}));
}

TEST(Recent, MenusKeepTheirFixedEntriesAndListTheItems) {
  RecentTestApp app;
  Recent recent(&app, app.field);
  QMenu menu;
  menu.addAction(QStringLiteral("Open..."));
  menu.addAction(QStringLiteral("Save"));
  recent.addMenu(&menu);
  EXPECT_EQ(entry_texts(menu), (QStringList{"Open...", "Save", "---", "Clear List"}));

  recent.insertItem(QStringLiteral("/a"));
  recent.insertItem(QStringLiteral("/rock & roll"));
  // Qt takes a single "&" in an action's text as the mark of a shortcut key, so the entry doubles
  // it while the item itself keeps one.
  EXPECT_EQ(entry_texts(menu),
            (QStringList{"Open...", "Save", "/rock && roll", "/a", "---", "Clear List"}));

  QSignalSpy open(&recent, &Recent::mustOpenItem);
  // Entries 0 and 1 are the fixed ones and 2 is the newest item, so 3 is "/a".
  menu.actions()[3]->trigger();
  ASSERT_EQ(open.size(), 1);
  EXPECT_EQ(open[0][0].toString(), QStringLiteral("/a"));
  // Choosing an item only announces it; its place in the list stays the same.
  EXPECT_EQ(recent.items(), (QStringList{"/rock & roll", "/a"}));
  EXPECT_EQ(entry_texts(menu),
            (QStringList{"Open...", "Save", "/rock && roll", "/a", "---", "Clear List"}));

  menu.actions().last()->trigger();
  EXPECT_TRUE(recent.isEmpty());
  EXPECT_EQ(entry_texts(menu), (QStringList{"Open...", "Save", "---", "Clear List"}));
}

TEST(Recent, AMenuDestroyedBeforeTheListIsForgotten) {
  RecentTestApp app;
  Recent recent(&app, app.field);
  {
    QMenu menu;
    recent.addMenu(&menu);
  }
  // An insertion rebuilds the entries of the added menus, so a pointer kept to the destroyed menu
  // would be used here.
  recent.insertItem(QStringLiteral("/a"));
  EXPECT_EQ(recent.items(), QStringList{"/a"});
}

} // namespace

#include "recent_test.moc"
