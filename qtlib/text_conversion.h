#pragma once

#include <string>
#include <string_view>

#include <QString>
#include <QUrl>

#include "tscommon/path.h"

// The one crossing between the engine's texts and Qt's. Engine texts are UTF-8 that may hold bytes
// that are not UTF-8 (file names as the operating system gave them); each such byte becomes the
// lone surrogate U+DC80 + (byte - 0x80) in the QString and turns back into the same byte, so every
// byte string survives the round trip unchanged. Nothing else converts between the two worlds.
namespace qtlib {

QString to_qstring(std::string_view text);
// Lone surrogates outside U+DC80..U+DCFF spell no byte and no character; they become U+FFFD.
std::string from_qstring(const QString& text);

QString path_to_qstring(const tscommon::Path& path);
// std::invalid_argument when the text holds a NUL, which no file name does.
tscommon::Path qstring_to_path(const QString& text);

// The "file://" address of a path, made absolute against the current folder first (which throws
// std::system_error when that folder cannot be read). Every byte of a name that is not UTF-8 stays
// a percent-encoded byte, so the address leads to the very file.
QUrl path_to_url(const tscommon::Path& path);

} // namespace qtlib
