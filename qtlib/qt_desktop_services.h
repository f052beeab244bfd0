#pragma once

#include "tscommon/desktop_services.h"

namespace qtlib {

// The desktop services of the application, through Qt: the per-user folders that Qt composes
// from the organisation and application names set at start-up, and opening through the desktop's
// associated applications. The trash is the freedesktop.org one of the support library.
class QtDesktopServices : public tscommon::DesktopServices {
public:
  QtDesktopServices() = default;

  // AppData: Qt's application data location; Cache: its cache location.
  tscommon::Path special_folder_path(tscommon::SpecialFolder folder) const override;
  // On the GUI thread. Whether the desktop could open it is not reported; a relative path whose
  // current folder cannot be read is logged (debug level).
  void open_path(const tscommon::Path& path) override;
  void move_to_trash(const tscommon::Path& path) override;
};

} // namespace qtlib
