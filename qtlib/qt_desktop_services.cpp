/*
 * Answers the support library's desktop requests through Qt, converting paths to and from Qt's
 * types at the boundary, and leaves the trash to that library.
 */
#include "qtlib/qt_desktop_services.h"

#include "qtlib/text_conversion.h"
#include "tscommon/log.h"
#include "tscommon/trash.h"

#include <QDesktopServices>
#include <QStandardPaths>

#include <system_error>

namespace qtlib {

tscommon::Path QtDesktopServices::special_folder_path(tscommon::SpecialFolder folder) const {
  QStandardPaths::StandardLocation location = QStandardPaths::AppDataLocation;
  switch (folder) {
  case tscommon::SpecialFolder::AppData:
    location = QStandardPaths::AppDataLocation;
    break;
  case tscommon::SpecialFolder::Cache:
    location = QStandardPaths::CacheLocation;
    break;
  }
  return qstring_to_path(QStandardPaths::writableLocation(location));
}

void QtDesktopServices::open_path(const tscommon::Path& path) {
  // Only a std::system_error ends here, as a debug line; other exceptions reach the caller, and
  // openUrl's answer is not passed on.
  try {
    QDesktopServices::openUrl(path_to_url(path));
  } catch (const std::system_error& e) {
    tscommon::log::debug("Couldn't open %s: %s", path.str().c_str(), e.what());
  }
}

void QtDesktopServices::move_to_trash(const tscommon::Path& path) {
  tscommon::send_to_trash(path);
}

} // namespace qtlib
