/*
 * Looks up widget texts in a translation catalogue and fills their placeholders in a single
 * left-to-right pass.
 */
#include "qtlib/trans.h"

#include "qtlib/text_conversion.h"
#include "tscommon/translation.h"

namespace qtlib {

QString tr(const char* text) {
  return to_qstring(tscommon::trget("qtlib")(text));
}

QString fill(const QString& text, std::initializer_list<QString> args) {
  static const QString placeholder = QStringLiteral("{}");
  QString out;
  qsizetype from = 0;
  for (const QString& arg : args) {
    const qsizetype at = text.indexOf(placeholder, from);
    // Surplus arguments are dropped, while surplus placeholders stay: "{} of {}" with just "3"
    // gives "3 of {}".
    if (at < 0)
      break;
    out += QStringView(text).sliced(from, at - from);
    out += arg;
    from = at + placeholder.size();
  }
  out += QStringView(text).sliced(from);
  return out;
}

} // namespace qtlib
