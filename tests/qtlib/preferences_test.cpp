/*
 * Checks how values pass through the preferences store: what a reader gets back after a writer has
 * saved, and which stored texts turn into other types. Most round trips use one object that writes
 * and saves and a second one that reads, so the value really comes from the store. Damaged or
 * unusual entries are written into the store as raw lines instead. Window geometries are kept as a
 * list of seven numbers, and the last tests show how restoring one treats maximized, docked and
 * unusable entries.
 */
#include "qtlib/preferences.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QMainWindow>
#include <QWidget>

#include "support/log_capture.h"
#include "support/temp_settings.h"

namespace {

using qtlib::Preferences;

class PreferencesBase : public testing::Test {
protected:
  testing_support::TempSettings settings;
};

TEST_F(PreferencesBase, ReadingUndoesTheStoreTextEncoding) {
  struct Case {
    const char* stored;
    QVariant expected;
  };
  // Only the exact lower-case words and whole numbers are converted. "12abc" and "3.5" stay texts,
  // and so does the number of twenty digits, because it exceeds the largest 64-bit integer,
  // 9223372036854775807.
  const Case cases[] = {
      {"true", true},
      {"false", false},
      {"42", 42LL},
      {"-7", -7LL},
      {"True", QStringLiteral("True")},
      {"12abc", QStringLiteral("12abc")},
      {"3.5", QStringLiteral("3.5")},
      {"99999999999999999999", QStringLiteral("99999999999999999999")},
      {"", QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    {
      Preferences writer;
      writer.set_value(QStringLiteral("Key"), QString::fromUtf8(c.stored));
      writer.save();
    }
    EXPECT_EQ(Preferences().get_value(QStringLiteral("Key")), c.expected);
  }
}

TEST_F(PreferencesBase, ListsAreConvertedItemByItemAndOtherValuesPassUnchanged) {
  const QVariantMap columns{{QStringLiteral("index"), 2}, {QStringLiteral("width"), 120}};
  {
    Preferences writer;
    writer.set_value(QStringLiteral("List"), QStringList{"1", "true", "x"});
    writer.set_value(QStringLiteral("ResultTable.Columns.name"), columns);
    writer.set_value(QStringLiteral("Color"), QColor(1, 2, 3));
    writer.save();
  }
  Preferences reader;
  // Each item is converted by itself, so a list of three texts comes back as a number, a boolean
  // and a text.
  EXPECT_EQ(reader.get_value(QStringLiteral("List")),
            QVariant(QVariantList{1LL, true, QStringLiteral("x")}));
  EXPECT_EQ(reader.get_value(QStringLiteral("ResultTable.Columns.name")).toMap(), columns);
  EXPECT_EQ(reader.get_value(QStringLiteral("Color")).value<QColor>(), QColor(1, 2, 3));
}

TEST_F(PreferencesBase, AbsentKeysGiveTheCallersDefault) {
  // QSettings writes an invalid variant as @Invalid(). The key is present, but it has to count as
  // absent and give the caller's default.
  settings.write("Empty=@Invalid()\n");
  Preferences prefs;
  EXPECT_EQ(prefs.get_value(QStringLiteral("Missing"), 5), QVariant(5));
  EXPECT_EQ(prefs.get_value(QStringLiteral("Empty"), QStringLiteral("d")), QVariant("d"));
  EXPECT_FALSE(prefs.get_value(QStringLiteral("Missing")).isValid());
}

TEST_F(PreferencesBase, RectanglesRoundTripAndAnAbsentOneLeavesTheStoredOne) {
  {
    Preferences writer;
    writer.set_rect(QStringLiteral("Rect"), QRect(10, -20, 300, 400));
    // Setting no rectangle does not erase the key, so the reader still finds the one stored
    // before.
    writer.set_rect(QStringLiteral("Rect"), std::nullopt);
    writer.save();
  }
  Preferences reader;
  EXPECT_EQ(reader.get_rect(QStringLiteral("Rect")), QRect(10, -20, 300, 400));
  EXPECT_EQ(reader.get_rect(QStringLiteral("Missing"), QRect(1, 2, 3, 4)), QRect(1, 2, 3, 4));
}

TEST_F(PreferencesBase, TextsAndTextListsReadExactlyAsStored) {
  {
    Preferences writer;
    // Read as a text this keeps its leading zero, while get_value turns it into the number 123.
    // Texts that may look like numbers therefore need get_text.
    writer.set_value(QStringLiteral("Command"), QStringLiteral("0123"));
    // QSettings stores a list of one item like a plain text. Reading has to make it a list again
    // without splitting it at the comma.
    writer.set_value(QStringLiteral("One"), QStringList{QStringLiteral("/music/a, b")});
    writer.set_value(QStringLiteral("Two"), QStringList{"/x", "42"});
    writer.set_value(QStringLiteral("Number"), 5);
    writer.save();
  }
  Preferences reader;
  EXPECT_EQ(reader.get_text(QStringLiteral("Command"), {}), QStringLiteral("0123"));
  EXPECT_EQ(reader.get_value(QStringLiteral("Command")), QVariant(123LL));
  EXPECT_EQ(reader.get_text_list(QStringLiteral("One")), QStringList{"/music/a, b"});
  EXPECT_EQ(reader.get_text_list(QStringLiteral("Two")), (QStringList{"/x", "42"}));
  EXPECT_EQ(reader.get_text_list(QStringLiteral("Missing")), QStringList{});
}

TEST(PreferencesStore, AStoreThatCannotBeWrittenIsReported) {
  const testing_support::TempDir dir;
  // A file where the store's folder should be: not even root can write below it.
  const tscommon::Path blocker = dir.create_file("blocker");
  // The path must be set before the Preferences object is created, since QSettings applies it only
  // to objects made afterwards.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     qtlib::path_to_qstring(blocker));
  const testing_support::LogCapture log;
  Preferences prefs;
  prefs.set_value(QStringLiteral("Key"), 1);
  // Failing to write is reported as a warning in the log, not as an exception.
  prefs.save();
  EXPECT_TRUE(log.has("WARNING Could not write the preferences to"));
}

TEST_F(PreferencesBase, WindowGeometryRoundTrips) {
  QWidget saved;
  saved.setGeometry(40, 50, 320, 240);
  Preferences prefs;
  prefs.saveGeometry(QStringLiteral("Geometry"), saved);
  // The numbers are the maximized flag, the docked flag, the dock area, then x, y, width and
  // height. A plain window has zeros in the first three.
  EXPECT_EQ(prefs.get_value(QStringLiteral("Geometry")),
            QVariant(QVariantList{0LL, 0LL, 0LL, 40LL, 50LL, 320LL, 240LL}));

  QWidget restored;
  const auto placement = prefs.restoreGeometry(QStringLiteral("Geometry"), restored);
  EXPECT_EQ(restored.geometry(), QRect(40, 50, 320, 240));
  EXPECT_FALSE(placement.docked);
}

TEST_F(PreferencesBase, MaximizedGeometryMaximizesAndIgnoresTheRectangle) {
  // The leading 1 means maximized. The rectangle behind it is valid but must not be applied, so
  // the widget keeps 1, 2, 100, 100.
  settings.write("Geometry=1, 0, 0, 40, 50, 320, 240\n");
  QWidget widget;
  widget.setGeometry(1, 2, 100, 100);
  Preferences().restoreGeometry(QStringLiteral("Geometry"), widget);
  EXPECT_TRUE(widget.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(widget.geometry(), QRect(1, 2, 100, 100));
}

TEST_F(PreferencesBase, DockWidgetGeometryTellsWhereItWasDocked) {
  QMainWindow window;
  auto* dock = new QDockWidget(&window);
  window.addDockWidget(Qt::RightDockWidgetArea, dock);
  Preferences prefs;
  prefs.saveGeometry(QStringLiteral("Dock"), *dock);
  const QVariantList stored = prefs.get_value(QStringLiteral("Dock")).toList();
  ASSERT_EQ(stored.size(), 7);
  EXPECT_EQ(stored[1], QVariant(1LL));
  // The area is stored as the numeric value of Qt's enumeration, so those values are part of the
  // stored format.
  EXPECT_EQ(stored[2], QVariant(static_cast<qlonglong>(Qt::RightDockWidgetArea)));

  // This dock widget belongs to no main window. Restoring only reports where it was docked and
  // leaves the docking to the caller.
  QDockWidget other;
  const auto placement = prefs.restoreGeometry(QStringLiteral("Dock"), other);
  EXPECT_TRUE(placement.docked);
  EXPECT_EQ(placement.area, Qt::RightDockWidgetArea);
}

TEST_F(PreferencesBase, UnusableGeometriesLeaveTheWidgetUntouched) {
  // Each entry has one defect, and one is enough to reject the whole geometry. Area 3 would be
  // left (1) and right (2) combined, which is no single area, and 99999999999 does not fit into a
  // 32-bit int.
  const char* damaged[] = {
      "Geometry=0, 0, 0, 40, 50\n",                   // five numbers
      "Geometry=0, 0, 0, 40, 50, 320, 240, 1\n",      // eight
      "Geometry=0, 0, 0, 40, 50, -320, 240\n",        // a negative size
      "Geometry=0, 1, 3, 40, 50, 320, 240\n",         // no such dock area
      "Geometry=2, 0, 0, 40, 50, 320, 240\n",         // a flag that is neither 0 nor 1
      "Geometry=0, 0, 0, a, 50, 320, 240\n",          // a text among the numbers
      "Geometry=0, 0, 0, 40, 50, 99999999999, 240\n", // past the range of a size
      "Geometry=maximized\n",
  };
  for (const char* lines : damaged) {
    SCOPED_TRACE(lines);
    settings.write(lines);
    QDockWidget widget;
    // Values that occur in none of the entries, so even a partly applied geometry would show.
    widget.setGeometry(1, 2, 100, 100);
    const auto placement = Preferences().restoreGeometry(QStringLiteral("Geometry"), widget);
    EXPECT_EQ(widget.geometry(), QRect(1, 2, 100, 100));
    EXPECT_FALSE(widget.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(placement.docked);
  }
}

} // namespace
