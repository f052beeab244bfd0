#pragma once

#include <QString>

#include "qtlib/text_conversion.h"
#include "tscommon/translation.h"

namespace fkqt {

// A text of the front-end's windows, translated in the "ui" domain.
inline QString trui(const char* text) {
  return qtlib::to_qstring(tscommon::tr(text, "ui"));
}

} // namespace fkqt
