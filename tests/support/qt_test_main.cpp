// The main of the Qt test executables: one application object for the whole run, on the offscreen
// platform, with a settings store and data folders of its own so that no test touches the user's.
#include <cstdlib>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "qtlib/excepthook.h"
#include "support/temp_dir.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  const testing_support::TempDir home;
  setenv("XDG_CONFIG_HOME", (home.path() / "config").str().c_str(), 1);
  setenv("XDG_DATA_HOME", (home.path() / "data").str().c_str(), 1);
  setenv("XDG_CACHE_HOME", (home.path() / "cache").str().c_str(), 1);
  const tscommon::Path runtime = home.create_folder("runtime");
  chmod(runtime.str().c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", runtime.str().c_str(), 1);
  qtlib::Application app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick Software"));
  QCoreApplication::setApplicationName(QStringLiteral("Fennikin"));
  QCoreApplication::setApplicationVersion(QStringLiteral("4.1.0"));
  return RUN_ALL_TESTS();
}
