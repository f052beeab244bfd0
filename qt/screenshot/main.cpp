// Draws the directories page as a user sees it after adding a few folders, on the offscreen
// platform, and saves it as a PNG: the README's picture comes from the real window.
#include <cstdio>
#include <cstdlib>

#include "core/app/fennikin.h"
#include "core/gui/directory_tree.h"
#include "qt/app.h"
#include "qt/directories_dialog.h"
#include "qt/main_window.h"
#include "qt/results_window.h"
#include "qtlib/excepthook.h"
#include "qtlib/text_conversion.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeView>

int main(int argc, char** argv) {
  const QStringList options = [&] {
    QStringList list;
    for (int i = 2; i < argc; ++i)
      list << QString::fromLocal8Bit(argv[i]);
    return list;
  }();
  // A subset test: the options may come in either order, be repeated or be left out, but one
  // unknown word prints the usage.
  if (argc < 2 ||
      !QSet<QString>{"--tab-bar", "--results"}.contains(QSet(options.begin(), options.end()))) {
    std::fprintf(stderr, "usage: fennikin-screenshot OUTPUT.png [--tab-bar] [--results]\n"
                         "  --tab-bar  the main window with its tab bar beside the menu bar\n"
                         "  --results  the results page after a scan of the same folders\n");
    return 2;
  }
  // The environment is set before the application object, since Qt chooses its platform plugin
  // there; the XDG paths lead settings and data into the temporary folder.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir home;
  setenv("XDG_CONFIG_HOME", qPrintable(home.filePath(QStringLiteral("config"))), 1);
  setenv("XDG_DATA_HOME", qPrintable(home.filePath(QStringLiteral("data"))), 1);
  qtlib::Application app(argc, argv);
  // A default QSettings finds its storage by these two names, so they come before the setValue
  // below.
  QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick Software"));
  QCoreApplication::setApplicationName(QStringLiteral("Fennikin"));
  QSettings().setValue(QStringLiteral("TabsDefaultPosition"), !options.contains("--tab-bar"));

  // A short path that reads like a user's folders; made here and removed at the end, so it must
  // not exist yet.
  const QString base = QDir::temp().filePath(QStringLiteral("home-of-anna"));
  // The cleanup deletes this folder with all its contents, so one that was there before must stop
  // the run.
  if (QDir(base).exists()) {
    std::fprintf(stderr, "%s exists already\n", qPrintable(base));
    return 1;
  }
  const QDir root(base);
  for (const char* folder : {"Music/Albums", "Music/Podcasts", "Music/Singles", "Pictures/2023",
                             "Pictures/2024", "Pictures/Screenshots", "Documents"})
    root.mkpath(QString::fromUtf8(folder));
  // Files with the same letter have identical contents of 40000 bytes: two of 'a', three of 'b'
  // and a single 'c' that matches none.
  const std::pair<const char*, char> files[] = {
      {"Music/Albums/Dawn Chorus.flac", 'a'}, {"Music/Singles/Dawn Chorus (single).flac", 'a'},
      {"Pictures/2023/harbour.jpg", 'b'},     {"Pictures/2024/harbour.jpg", 'b'},
      {"Documents/harbour copy.jpg", 'b'},    {"Documents/notes.txt", 'c'}};
  for (const auto& [name, byte] : files) {
    QFile file(root.filePath(QString::fromUtf8(name)));
    if (file.open(QIODevice::WriteOnly))
      file.write(QByteArray(40000, byte));
  }

  // Declared after `home` and `app`, so it is destroyed first, while the application and its data
  // folder still exist.
  fkqt::Fennikin controller(qtlib::qstring_to_path(home.filePath(QStringLiteral("appdata"))));
  for (const char* folder : {"Music", "Pictures", "Documents"})
    controller.model().add_directory(qtlib::from_qstring(root.filePath(QString::fromUtf8(folder))));
  auto& tree = controller.model().directory_tree();
  static_cast<core::gui::DirectoryNode&>(tree[1]).set_state(1);
  QTreeView& view = *controller.directories_dialog().treeView;
  // Rows are addressed by position: row 1 is Pictures if the tree keeps the order of adding, and
  // its child 2 is Screenshots if folders sort by name.
  view.expand(view.model()->index(1, 0));
  const QModelIndex screenshots = view.model()->index(2, 0, view.model()->index(1, 0));
  view.model()->setData(screenshots.siblingAtColumn(1), 2, Qt::EditRole);
  view.setCurrentIndex(view.model()->index(0, 0));
  controller.main_window().resize(720, 480);
  if (options.contains("--results")) {
    controller.model().start_scanning();
    // No exec() runs here, so these calls deliver the events during the scan; the loop ends once
    // no job runs, the results window exists and getCount() reaches 2.
    while (controller.model().progress_window().job_running() || !controller.resultWindow() ||
           controller.main_window().getCount() < 2)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  QCoreApplication::processEvents();

  const bool saved = controller.main_window().grab().save(QString::fromLocal8Bit(argv[1]));
  // Removed before the result is checked, so a failed save leaves no folder behind to stop the
  // next run.
  QDir(base).removeRecursively();
  if (!saved) {
    std::fprintf(stderr, "could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
