#include "core/actions/delete_dupe.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <system_error>

#include "core/actions/action_errors.h"
#include "core/actions/file_checks.h"
#include "core/actions/file_operations.h"
#include "tscommon/desktop_services.h"
#include "tscommon/log.h"

namespace core {
namespace {

using tscommon::Path;

// Removes a file or a symbolic link, or a whole folder tree when `folder`. Should the entry have
// been swapped for one of the other kind meanwhile, the removal fails rather than take it.
void remove_entry(const Path& path, bool folder) {
  if (folder)
    path.rmtree();
  else
    path.remove();
}

// Best effort while undoing: the first error is the one reported.
void remove_quietly(const Path& path) {
  try {
    path.remove();
  } catch (const std::system_error& e) {
    tscommon::log::warning("Could not remove the temporary link %s: %s", path.str().c_str(),
                           e.what());
  }
}

void confirm_same_bytes(const Path& dupe, const struct stat& dupe_status, const Path& reference,
                        const std::optional<struct stat>& reference_status) {
  if (!reference_status)
    throw ReferenceMissingError(dupe.str());
  if (!same_contents(dupe, dupe_status, reference, *reference_status))
    throw ContentsDifferError(dupe.str());
}

void replace_by_link(const Path& dupe, bool folder, const Path& reference, bool hard, bool direct) {
  const Path temporary = make_temporary_link(reference, dupe.parent(), hard);
  if (direct) {
    try {
      exchange_entries(temporary, dupe);
    } catch (const std::system_error&) {
      remove_quietly(temporary);
      throw;
    }
    // The link is in place; the duplicate now sits under the temporary name.
    try {
      remove_entry(temporary, folder);
    } catch (const std::system_error&) {
      try {
        exchange_entries(temporary, dupe);
        remove_quietly(temporary);
      } catch (const std::system_error& e) {
        tscommon::log::warning("Could not put %s back: %s", dupe.str().c_str(), e.what());
      }
      throw;
    }
    return;
  }
  try {
    tscommon::desktop_services()->move_to_trash(dupe);
  } catch (const std::system_error&) {
    remove_quietly(temporary);
    throw;
  }
  try {
    rename_noreplace(temporary, dupe);
  } catch (const std::system_error&) {
    remove_quietly(temporary);
    throw;
  }
}

} // namespace

void delete_dupe(File& dupe, const File& reference, const DeleteOptions& options) {
  const Path& path = dupe.path();
  // One status of each path serves every check below; the byte check holds the opened files to
  // these statuses.
  const std::optional<struct stat> status = entry_status(path);
  if (!status)
    return;
  tscommon::log::debug("Sending '%s' to trash", path.str().c_str());
  check_unchanged(dupe, *status);
  const std::optional<struct stat> reference_status = entry_status(reference.path());
  if (reference_status && same_file(*status, *reference_status)) {
    if (options.link == LinkType::Hard)
      return;
    throw SameFileError(path.str());
  }
  if (options.link == LinkType::Clone) {
    if (!reference_status)
      throw ReferenceMissingError(path.str());
    clone_from_reference(path, reference.path());
    return;
  }
  if (options.link || (options.direct && options.contents_scan))
    confirm_same_bytes(path, *status, reference.path(), reference_status);
  const bool folder = S_ISDIR(status->st_mode);
  if (options.link) {
    replace_by_link(path, folder, reference.path(), *options.link == LinkType::Hard,
                    options.direct);
  } else if (options.direct) {
    remove_entry(path, folder);
  } else {
    tscommon::desktop_services()->move_to_trash(path);
  }
  if (options.clean_empty_dirs)
    clean_empty_dirs(path.parent());
}

} // namespace core
