#include "qtlib/qt_desktop_services.h"

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include "support/temp_dir.h"
#include "tscommon/xdg_desktop_services.h"

namespace {

using tscommon::Path;
using tscommon::SpecialFolder;

// Takes the place of the desktop's opener for "file" addresses while it lives.
class Opener : public QObject {
  Q_OBJECT

public:
  Opener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
  ~Opener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

  std::vector<QByteArray> opened;

public slots:
  void open(const QUrl& url) { opened.push_back(url.toEncoded()); }
};

TEST(QtDesktopServices, PerUserFoldersAreNamedAfterTheApplication) {
  qtlib::QtDesktopServices services;
  const Path data_home(std::getenv("XDG_DATA_HOME"));
  const Path cache_home(std::getenv("XDG_CACHE_HOME"));
  EXPECT_EQ(services.special_folder_path(SpecialFolder::AppData),
            data_home / Path("Tarnwick Software/Fennikin"));
  EXPECT_EQ(services.special_folder_path(SpecialFolder::Cache),
            cache_home / Path("Tarnwick Software/Fennikin"));
  // The command line finds its data where the application keeps it.
  const tscommon::XdgDesktopServices xdg;
  for (const SpecialFolder folder : {SpecialFolder::AppData, SpecialFolder::Cache})
    EXPECT_EQ(services.special_folder_path(folder), xdg.special_folder_path(folder));
}

TEST(QtDesktopServices, OpensTheVeryFileAndRevealsItsFolder) {
  Opener opener;
  qtlib::QtDesktopServices services;
  // A name that is not UTF-8 and one that looks like an option.
  services.open_path(Path("/data/caf\xE9 #1.txt"));
  services.open_path(Path("/data/-n"));
  services.reveal_path(Path("/a/b/c.txt"));
  EXPECT_EQ(opener.opened, (std::vector<QByteArray>{"file:///data/caf%E9%20%231.txt",
                                                    "file:///data/-n", "file:///a/b"}));
}

TEST(QtDesktopServices, TrashesIntoTheUsersTrash) {
  const testing_support::TempDir dir;
  const Path file = dir.create_file("old report.txt", "bytes");
  qtlib::QtDesktopServices services;
  services.move_to_trash(file);
  EXPECT_FALSE(file.exists());
  const Path trash = Path(std::getenv("XDG_DATA_HOME")) / Path("Trash");
  EXPECT_EQ(testing_support::read_file(trash / Path("files/old report.txt")), "bytes");
  EXPECT_TRUE((trash / Path("info/old report.txt.trashinfo")).exists());
  // Leaves the trash as it found it, for the next run of the test.
  (trash / Path("files/old report.txt")).remove();
  (trash / Path("info/old report.txt.trashinfo")).remove();

  EXPECT_THROW(services.move_to_trash(dir / "missing"), std::system_error);
}

} // namespace

#include "qt_desktop_services_test.moc"
