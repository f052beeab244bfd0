#pragma once

#include <cerrno>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "tscommon/conflict.h"
#include "tscommon/desktop_services.h"
#include "tscommon/path.h"

namespace testing_support {

// Desktop services inside one folder, recording what they are asked. The per-user folders are
// "appdata" and "cache" in that folder (not created); the trash is its "trash" folder, where
// trashed items keep their names (conflicted when taken), and `fail_trash` makes the trash refuse.
class FakeDesktopServices : public tscommon::DesktopServices {
public:
  explicit FakeDesktopServices(tscommon::Path root) : root_(std::move(root)) {}

  tscommon::Path special_folder_path(tscommon::SpecialFolder folder) const override {
    switch (folder) {
    case tscommon::SpecialFolder::AppData:
      return root_ / tscommon::Path("appdata");
    case tscommon::SpecialFolder::Cache:
      return root_ / tscommon::Path("cache");
    }
    return root_;
  }

  void open_path(const tscommon::Path& path) override { opened.push_back(path); }

  void move_to_trash(const tscommon::Path& path) override {
    trash_requests.push_back(path);
    if (fail_trash)
      throw std::system_error(EACCES, std::generic_category(), path.str());
    tscommon::Path trash = trash_folder();
    trash.makedirs();
    tscommon::smart_move(path, trash / tscommon::Path(std::string(path.name())));
  }

  tscommon::Path trash_folder() const { return root_ / tscommon::Path("trash"); }

  // Every path given to open_path, reveal_path's folders among them.
  std::vector<tscommon::Path> opened;
  // Every path given to move_to_trash, refused ones too.
  std::vector<tscommon::Path> trash_requests;
  bool fail_trash = false;

private:
  tscommon::Path root_;
};

// Installs desktop services while it lives and puts the previous ones back when it goes.
class InstalledDesktopServices {
public:
  explicit InstalledDesktopServices(std::shared_ptr<tscommon::DesktopServices> services)
      : previous_(tscommon::set_desktop_services(std::move(services))) {}
  ~InstalledDesktopServices() { tscommon::set_desktop_services(previous_); }
  InstalledDesktopServices(const InstalledDesktopServices&) = delete;
  InstalledDesktopServices& operator=(const InstalledDesktopServices&) = delete;

private:
  std::shared_ptr<tscommon::DesktopServices> previous_;
};

} // namespace testing_support
