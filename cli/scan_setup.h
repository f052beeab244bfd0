#pragma once

#include <iosfwd>
#include <memory>

#include "cli/options.h"
#include "core/scan/scan_job.h"
#include "core/scan/scanner.h"
#include "core/selection/directories.h"
#include "core/selection/exclude_list.h"
#include "core/selection/ignore_list.h"

namespace cli {

// Everything a scan reads, composed as the application composes it.
struct ScanSetup {
  core::ExcludeDict exclude_list;
  core::Directories directories{&exclude_list};
  core::IgnoreList ignore_list;
  std::unique_ptr<core::Scanner> scanner;
  core::ScanInputs inputs;
};

// Checks the options against the modes and the file system and builds the scan. Throws
// UsageError for what the user must fix in the command line, std::runtime_error for what cannot
// be read. Folders already covered by an earlier one are reported on `notes` and skipped.
std::unique_ptr<ScanSetup> prepare_scan(const Options& options, std::ostream& notes);

} // namespace cli
