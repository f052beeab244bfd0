/*
 * Declares the exceptions for failed file operations: a base class that holds the message, name
 * and parent, and one subclass per kind of failure, which differs only in its template. Catching
 * FSError therefore handles them all.
 */
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "tscommon/path.h"

namespace core {

// A forward declaration is enough for references, so the constructors that call into File are
// defined in the source file.
class File;

// A file-system error whose message fills a template with the subject's name and its parent.
class FSError : public std::runtime_error {
public:
  FSError(std::string_view name, const tscommon::Path& parent = {})
      : FSError("An error has occurred on '{name}' in '{parent}'", name, parent) {}
  FSError(const File& subject, const tscommon::Path& parent = {});

  const std::string& name() const { return name_; }
  const std::string& parent() const { return parent_; }

protected:
  FSError(std::string_view templ, std::string_view name, const tscommon::Path& parent);

private:
  // Kept apart from the message, so handlers need not parse translated text.
  std::string name_;
  std::string parent_;
};

#define FENNIKIN_FS_ERROR(Class, Template)                                                         \
  class Class : public FSError {                                                                   \
  public:                                                                                          \
    Class(std::string_view name, const tscommon::Path& parent = {})                                \
        : FSError(Template, name, parent) {}                                                       \
    Class(const File& subject, const tscommon::Path& parent = {});                                 \
  };

// With name a.txt and parent /music, the untranslated text reads "'a.txt' already exists in
// '/music'". Templates without {parent} still keep it for parent().
FENNIKIN_FS_ERROR(AlreadyExistsError, "'{name}' already exists in '{parent}'")
FENNIKIN_FS_ERROR(InvalidPath, "'{name}' is invalid.")
FENNIKIN_FS_ERROR(InvalidDestinationError, "'{name}' is an invalid destination for this operation.")
FENNIKIN_FS_ERROR(OperationError, "Operation on '{name}' failed.")

#undef FENNIKIN_FS_ERROR

} // namespace core
