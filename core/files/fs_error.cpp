/*
 * Builds the messages of file-system errors and defines the constructors that take a File. The
 * template is translated first and filled afterwards, so translations are looked up by the text
 * with its placeholders still in it.
 */
#include "core/files/fs_error.h"

#include "core/files/file.h"
#include "tscommon/translation.h"

namespace core {
namespace {

// One pass copies the template and swaps in the values; inserted text is not scanned again, so a
// file named "{parent}" keeps that name. Other braces are copied as they are.
std::string fill_template(std::string_view templ, std::string_view name, std::string_view parent) {
  std::string out;
  for (size_t i = 0; i < templ.size();) {
    if (templ.substr(i).starts_with("{name}")) {
      out += name;
      i += 6;
    } else if (templ.substr(i).starts_with("{parent}")) {
      out += parent;
      i += 8;
    } else {
      out += templ[i++];
    }
  }
  return out;
}

} // namespace

FSError::FSError(std::string_view templ, std::string_view name, const tscommon::Path& parent)
    : std::runtime_error(fill_template(tscommon::tr(templ), name, parent.str())), name_(name),
      parent_(parent.str()) {}

FSError::FSError(const File& subject, const tscommon::Path& parent)
    : FSError(subject.name(), parent) {}

// Each class the header makes with FENNIKIN_FS_ERROR needs a line below, or its File constructor
// stays undefined at link time.
#define FENNIKIN_FS_ERROR_FROM_FILE(Class)                                                         \
  Class::Class(const File& subject, const tscommon::Path& parent) : Class(subject.name(), parent) {}

FENNIKIN_FS_ERROR_FROM_FILE(AlreadyExistsError)
FENNIKIN_FS_ERROR_FROM_FILE(InvalidPath)
FENNIKIN_FS_ERROR_FROM_FILE(InvalidDestinationError)
FENNIKIN_FS_ERROR_FROM_FILE(OperationError)

#undef FENNIKIN_FS_ERROR_FROM_FILE

} // namespace core
