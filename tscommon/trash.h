#pragma once

#include "tscommon/path.h"

namespace tscommon {

// Moves a file or folder (a symbolic link itself, never what it points to) to the user's trash
// as the freedesktop.org trash rules lay out, so that desktop file managers list and restore it.
//
// The home trash ($XDG_DATA_HOME/Trash) takes items of its own file system; an item of another
// file system goes to that file system's trash: $topdir/.Trash/$uid when the administrator made
// $topdir/.Trash a sticky folder, else $topdir/.Trash-$uid. The record in "info" is made first,
// under a name no other item holds, then the item is renamed into "files"; the item is never
// copied, so a trash that would need a copy is an error. Throws std::system_error whose text
// names the item; the item is then untouched.
void send_to_trash(const Path& path);

} // namespace tscommon
