#pragma once

#include <initializer_list>

#include <QString>

// Texts of the support widgets, translated in the "qtlib" domain, as QString. Call it qualified,
// qtlib::tr: inside a QObject class a plain tr() is QObject::tr, which knows nothing of our
// catalogues.
namespace qtlib {

QString tr(const char* text);

// `text` with each "{}" replaced by the next of `args`, in order; a value that itself holds "{}"
// is never filled again.
QString fill(const QString& text, std::initializer_list<QString> args);

} // namespace qtlib
