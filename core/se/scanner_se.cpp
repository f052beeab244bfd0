/*
 * Supplies the fixed list of types and labels that get_scan_options returns.
 */
#include "core/se/scanner_se.h"

namespace core::se {

std::vector<ScanOption> ScannerSE::scan_options() {
  return {
      {ScanType::Filename, "Filename"},
      {ScanType::Contents, "Contents"},
      {ScanType::Folders, "Folders"},
  };
}

} // namespace core::se
