#pragma once

#include <string>

namespace core {

// What a scan compares. The numbers are stored in the preferences and must never change.
enum class ScanType {
  Filename = 0,
  Fields = 1,
  FieldsNoOrder = 2,
  Tag = 3,
  Folders = 4,
  Contents = 5,
  FuzzyBlock = 10,
  ExifTimestamp = 11,
};

// One choice of the scan-type list of a mode's preferences.
struct ScanOption {
  ScanType scan_type;
  std::string label;

  friend bool operator==(const ScanOption&, const ScanOption&) = default;
};

} // namespace core
