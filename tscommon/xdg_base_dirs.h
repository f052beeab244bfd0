#pragma once

#include "tscommon/path.h"

// The per-user base folders of the freedesktop.org base directory rules.
namespace tscommon {

// $HOME, else the user's home in the password database, else "/".
Path home_folder();

// $XDG_DATA_HOME when it holds an absolute path, else ~/.local/share.
Path xdg_data_home();

// $XDG_CACHE_HOME when it holds an absolute path, else ~/.cache.
Path xdg_cache_home();

} // namespace tscommon
