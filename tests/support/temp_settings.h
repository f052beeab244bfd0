#pragma once

#include <string>
#include <string_view>

#include <QSettings>

#include "qtlib/text_conversion.h"
#include "support/temp_dir.h"

namespace testing_support {

// A settings store of its own in a temporary folder: every QSettings made while this lives reads
// and writes "Tarnwick Software/Fennikin.conf" there, in the INI form of the native Linux store.
class TempSettings {
public:
  TempSettings() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       qtlib::path_to_qstring(dir_.path()));
  }

  tscommon::Path file() const { return dir_ / "Tarnwick Software/Fennikin.conf"; }
  // Replaces the store with `lines` as written by hand, below the INI section Qt uses.
  void write(std::string_view lines) const {
    dir_.create_file("Tarnwick Software/Fennikin.conf", "[General]\n" + std::string(lines));
  }

private:
  TempDir dir_;
};

} // namespace testing_support
