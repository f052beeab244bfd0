#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/scan/scan_type.h"
#include "core/scan/scanner.h"

namespace core::me {

// The Music mode's scanner: audio files by name, by name fields, by tags or by contents; the
// copy with the highest bit rate, then the largest, is the reference.
class ScannerME : public Scanner {
public:
  // Filename, Fields, FieldsNoOrder, Tag and Contents, in that order.
  static std::vector<ScanOption> scan_options();
  std::vector<ScanOption> get_scan_options() const override { return scan_options(); }

protected:
  // (negated bit rate, negated size).
  tscommon::SortValue _key_func(File& file) const override;
  // The tag as text (the track number in decimal); empty for files that are not audio files.
  std::string _tag_text(File& file, std::string_view tag) const override;
};

} // namespace core::me
