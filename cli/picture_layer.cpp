/*
 * Finds the picture module by its place relative to the running program, loads it and calls its
 * entry function, turning a failure of any step before that call into one std::runtime_error with
 * the reason.
 */
#include "cli/picture_layer.h"

#include <dlfcn.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "cli/escape.h"
#include "qtpe/module/entry.h"
#include "tscommon/translation.h"
#include "tscommon/util.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* MODULE_NAME = "fennikin-qtpe.so";

[[noreturn]] void cannot_load(const std::string& module, const std::string& why) {
  throw std::runtime_error(
      tscommon::fill_format(tscommon::tr("the picture module '{}' cannot be loaded: {}"),
                            {terminal_text(module), terminal_text(why)}));
}

} // namespace

void load_picture_layer() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error)
    cannot_load(MODULE_NAME, error.message());
  // A program at /usr/bin/x gives /usr, to which the module folder is added, so an installation
  // can be moved as a whole.
  const fs::path path = program.parent_path().parent_path() / FENNIKIN_MODULE_DIR / MODULE_NAME;
  // Never closed: Qt's code stays in use until the program ends.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // RTLD_NOW makes unresolved functions fail here, not midway through a scan.
  if (!module)
    cannot_load(path.string(), ::dlerror());
  auto entry =
      reinterpret_cast<FennikinPictureLayerEntry>(::dlsym(module, FENNIKIN_PICTURE_LAYER_ENTRY));
  if (!entry)
    cannot_load(path.string(), ::dlerror());
  entry();
}

} // namespace cli
