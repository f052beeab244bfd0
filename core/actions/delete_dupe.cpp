#include "core/actions/delete_dupe.h"

#include <cerrno>
#include <system_error>

#include "core/actions/action_errors.h"
#include "core/actions/file_checks.h"
#include "core/actions/file_operations.h"
#include "tscommon/desktop_services.h"
#include "tscommon/log.h"

namespace core {
namespace {

using tscommon::Path;

// Removes a file, a symbolic link or a whole folder tree.
void remove_entry(const Path& path) {
  if (path.isdir() && !path.islink())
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

void confirm_same_bytes(const Path& dupe, const Path& reference) {
  if (!lexists(reference))
    throw ReferenceMissingError(dupe.str());
  if (!same_contents(dupe, reference))
    throw ContentsDifferError(dupe.str());
}

void replace_by_link(const Path& dupe, const Path& reference, bool hard, bool direct) {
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
      remove_entry(temporary);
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
  if (!lexists(path))
    return;
  tscommon::log::debug("Sending '%s' to trash", path.str().c_str());
  check_unchanged(dupe);
  if (same_file(path, reference.path())) {
    if (options.link == LinkType::Hard)
      return;
    throw SameFileError(path.str());
  }
  if (options.link == LinkType::Clone) {
    if (!lexists(reference.path()))
      throw ReferenceMissingError(path.str());
    clone_from_reference(path, reference.path());
    return;
  }
  if (options.link || (options.direct && options.contents_scan))
    confirm_same_bytes(path, reference.path());
  if (options.link) {
    replace_by_link(path, reference.path(), *options.link == LinkType::Hard, options.direct);
  } else if (options.direct) {
    remove_entry(path);
  } else {
    tscommon::desktop_services()->move_to_trash(path);
  }
  if (options.clean_empty_dirs)
    clean_empty_dirs(path.parent());
}

} // namespace core
