#pragma once

#include <memory>
#include <string_view>

#include "tscommon/path.h"

namespace tscommon {

// The identity the per-user folders are named after.
inline constexpr std::string_view ORGANIZATION_NAME = "Tarnwick Software";
inline constexpr std::string_view APPLICATION_NAME = "Fennikin";

// Stored in preferences by number: the values stay.
enum class SpecialFolder { AppData = 1, Cache = 2 };

// What the program asks of the desktop: its per-user folders, opening and revealing paths, and
// the trash. One instance is installed for the whole process; tests install a fake.
class DesktopServices {
public:
  virtual ~DesktopServices() = default;

  // The per-user folder of that kind, named after the organisation and the application. It may
  // not exist yet.
  virtual Path special_folder_path(SpecialFolder folder) const = 0;
  // Opens the file or folder with the desktop's associated application, without waiting. Whether
  // that works (no associated application, a path that is gone) is not reported.
  virtual void open_path(const Path& path) = 0;
  // Opens the folder that holds `path` in the desktop's file browser, as open_path does.
  virtual void reveal_path(const Path& path) { open_path(path.parent()); }
  // Moves the file or folder (a symbolic link itself, never what it points to) to the desktop's
  // trash. Throws std::system_error, whose text names the path, when it cannot; the item is then
  // where it was.
  virtual void move_to_trash(const Path& path) = 0;

protected:
  DesktopServices() = default;
  DesktopServices(const DesktopServices&) = default;
  DesktopServices& operator=(const DesktopServices&) = default;
};

// The installed instance: the one given to set_desktop_services, else the freedesktop.org one.
// Safe to call from any thread; the instance itself is used from the GUI and job threads.
std::shared_ptr<DesktopServices> desktop_services();

// Installs `services` (null puts the freedesktop.org one back) and answers the previous one.
// Meant for start-up and tests, before other threads use the services.
std::shared_ptr<DesktopServices> set_desktop_services(std::shared_ptr<DesktopServices> services);

} // namespace tscommon
