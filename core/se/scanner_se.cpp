/*
 * Lists the scan types the Standard mode offers, translating their labels anew on each call.
 */
#include "core/se/scanner_se.h"

#include "tscommon/translation.h"

namespace core::se {

std::vector<ScanOption> ScannerSE::scan_options() {
  return {
      {ScanType::Filename, tscommon::tr("Filename")},
      {ScanType::Contents, tscommon::tr("Contents")},
      {ScanType::Folders, tscommon::tr("Folders")},
  };
}

} // namespace core::se
