#pragma once

#include <vector>

#include "core/scan/scan_type.h"
#include "core/scan/scanner.h"

namespace core::pe {

// The Picture mode's scanner: photos that look alike by the colours of their blocks, or that were
// taken at the same second by their EXIF timestamp. `min_match_percentage` is the likeness
// threshold, `match_scaled` lets pictures of different dimensions match, and `cache_path` names
// the picture cache (absent: a temporary one serves the scan). No size threshold applies.
class ScannerPE : public Scanner {
public:
  // FuzzyBlock ("Contents") and ExifTimestamp, in that order.
  static std::vector<ScanOption> scan_options();
  std::vector<ScanOption> get_scan_options() const override { return scan_options(); }

protected:
  // Files that are not photos take no part. Throws std::invalid_argument ("Invalid scan type")
  // for any other scan type.
  std::vector<Match> _getmatches(std::vector<FilePtr> files, tscommon::Job& j) override;
  // Pictures are alike by their blocks; the file contents scans are not this mode's.
  bool _groups_equal_contents() const override { return false; }
};

} // namespace core::pe
