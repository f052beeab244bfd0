#pragma once

#include <string>

#include "tscommon/desktop_services.h"

namespace tscommon {

// The desktop services of freedesktop.org desktops (Linux and the like), without any toolkit, for
// the command line and the desktop application alike: the per-user folders of the base directory
// rules, opening through an opener program, and the trash of send_to_trash.
class XdgDesktopServices : public DesktopServices {
public:
  // `opener` is the program that opens a "file://" address with the desktop's associated
  // application.
  explicit XdgDesktopServices(std::string opener = "xdg-open") : opener_(std::move(opener)) {}

  // AppData: $XDG_DATA_HOME (or ~/.local/share), Cache: $XDG_CACHE_HOME (or ~/.cache), each
  // followed by the organisation and application names.
  Path special_folder_path(SpecialFolder folder) const override;
  // Starts the opener with the path's "file://" address; a failure to start it is only logged
  // (debug level).
  void open_path(const Path& path) override;
  void move_to_trash(const Path& path) override;

private:
  std::string opener_;
};

} // namespace tscommon
