#pragma once

#include <optional>

#include "core/actions/link.h"
#include "core/files/file.h"

namespace core {

// How the Delete job treats each duplicate.
struct DeleteOptions {
  // Replace the duplicate by a link to (or a clone of) its reference.
  std::optional<LinkType> link;
  // Remove at once instead of sending to the trash.
  bool direct = false;
  // The files were matched by contents: a direct deletion confirms the bytes first.
  bool contents_scan = false;
  // Remove the folders the deletion left empty.
  bool clean_empty_dirs = false;
};

// Deletes, trashes or links one duplicate of `reference`. A duplicate that is gone counts as
// done. Before anything is touched: its size and time must be the scan's (ChangedSinceScanError),
// it must not be the reference by another path (SameFileError; for a hard link that is success,
// nothing to do), and for a link, or a direct deletion after a contents scan, its bytes must be
// the reference's (ContentsDifferError, ReferenceMissingError).
//
// A link is made under a temporary name in the duplicate's folder first. With direct deletion
// the two entries are then exchanged and the old file removed, so the path always names either
// the file or its link; with the trash, the duplicate goes to the trash and the link is renamed
// into the freed name. Whatever fails is undone as far as it can be (the temporary link removed;
// a trashed file stays in the trash) and thrown as an FSError or std::system_error.
void delete_dupe(File& dupe, const File& reference, const DeleteOptions& options);

} // namespace core
