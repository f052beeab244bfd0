#pragma once

#include <iosfwd>

#include "cli/options.h"
#include "core/app/fennikin.h"
#include "tscommon/path.h"

namespace cli {

// The per-user application data folder, where the coordinator keeps its files.
tscommon::Path default_appdata();

// Gives the coordinator the scan that the options ask for: mode, scanner options, folders and
// their states, exclusion expressions, ignore list, hidden folders. Throws UsageError for what the
// user must fix in the command line, std::runtime_error for what cannot be read. Folders already
// covered by an earlier one are reported on `notes` and skipped.
void configure_scan(core::Fennikin& app, const Options& options, std::ostream& notes);

} // namespace cli
