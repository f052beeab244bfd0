/*
 * Installs the message handler, then the picture class, through one C-linkage entry point.
 */
#include "qtpe/module/entry.h"

#include "core/app/mode_profile.h"
#include "qtpe/file.h"
#include "qtpe/qt_messages.h"

extern "C" void fennikin_install_picture_layer() {
  qtpe::route_qt_messages_to_log();
  core::set_picture_file_class(qtpe::file_class());
}
