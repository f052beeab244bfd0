#pragma once

#include <vector>

#include "core/scan/scan_type.h"
#include "core/scan/scanner.h"

namespace core::se {

// The Standard mode's scanner: any file, by name, by contents, or whole folders by contents.
class ScannerSE : public Scanner {
public:
  // Filename, Contents and Folders, in that order.
  static std::vector<ScanOption> scan_options();
  std::vector<ScanOption> get_scan_options() const override { return scan_options(); }
};

} // namespace core::se
