#pragma once

// core/actions: what is done to the user's duplicates: sending to the trash, deleting, replacing
// by a link or a clone of the reference, copying and moving, the empty-folder clean-up and the
// user's own command. Each check that guards a destructive step lives here too.

#include <string_view>

#include "core/files/fs_error.h"

namespace core {

// The file's size or modification time is not what the scan saw: it was changed behind our back
// and is left alone.
class ChangedSinceScanError : public FSError {
public:
  explicit ChangedSinceScanError(std::string_view name);
};

// The duplicate's bytes are not its reference's, so replacing or deleting it would lose data.
class ContentsDifferError : public FSError {
public:
  explicit ContentsDifferError(std::string_view name);
};

// The reference a link or a byte check needs is gone.
class ReferenceMissingError : public FSError {
public:
  explicit ReferenceMissingError(std::string_view name);
};

// The duplicate is the reference itself reached by another path (a bind mount, a hard link):
// removing it could remove the only copy.
class SameFileError : public FSError {
public:
  explicit SameFileError(std::string_view name);
};

} // namespace core
