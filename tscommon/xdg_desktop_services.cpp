#include "tscommon/xdg_desktop_services.h"

#include "tscommon/file_url.h"
#include "tscommon/log.h"
#include "tscommon/process.h"
#include "tscommon/trash.h"
#include "tscommon/xdg_base_dirs.h"

#include <system_error>
#include <vector>

namespace tscommon {

Path XdgDesktopServices::special_folder_path(SpecialFolder folder) const {
  Path base;
  switch (folder) {
  case SpecialFolder::AppData:
    base = xdg_data_home();
    break;
  case SpecialFolder::Cache:
    base = xdg_cache_home();
    break;
  }
  return base / Path(std::vector<std::string>{std::string(ORGANIZATION_NAME),
                                              std::string(APPLICATION_NAME)});
}

void XdgDesktopServices::open_path(const Path& path) {
  try {
    // An address rather than the path itself: the opener never takes it for one of its options,
    // whatever the name starts with.
    start_detached({opener_, local_file_url(path)});
  } catch (const std::system_error& e) {
    log::debug("Couldn't open %s: %s", path.str().c_str(), e.what());
  }
}

void XdgDesktopServices::move_to_trash(const Path& path) {
  send_to_trash(path);
}

} // namespace tscommon
