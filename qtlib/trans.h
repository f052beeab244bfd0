#pragma once

#include <initializer_list>
#include <optional>
#include <string>

#include <QString>

// Texts of the support widgets, translated in the "qtlib" domain. Until the catalogues are
// installed at start-up every text is answered unchanged.
namespace qtlib {

QString tr(const char* text);

// The language whose catalogues were installed at start-up; absent before installation.
std::optional<std::string> installed_language();

// `text` with each "{}" replaced by the next of `args`, in order; a value that itself holds "{}"
// is never filled again.
QString fill(const QString& text, std::initializer_list<QString> args);

} // namespace qtlib
