/*
 * Holds the one desktop services instance of the process behind a mutex, creating the default on
 * first request. Shared ownership keeps a replaced instance alive for callers that still hold it.
 */
#include "tscommon/desktop_services.h"

#include "tscommon/xdg_desktop_services.h"

#include <mutex>

namespace tscommon {

namespace {

std::mutex installed_mutex;
std::shared_ptr<DesktopServices> installed;

} // namespace

std::shared_ptr<DesktopServices> desktop_services() {
  std::lock_guard lock(installed_mutex);
  if (!installed)
    installed = std::make_shared<XdgDesktopServices>();
  return installed;
}

std::shared_ptr<DesktopServices> set_desktop_services(std::shared_ptr<DesktopServices> services) {
  std::lock_guard lock(installed_mutex);
  std::shared_ptr<DesktopServices> previous = std::move(installed);
  installed = std::move(services);
  return previous;
}

} // namespace tscommon
