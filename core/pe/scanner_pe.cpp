/*
 * Wraps the photos among the scanned files as pictures, runs the matcher that the scan type
 * selects, and turns the picture pairs it finds back into file matches with their percentages.
 */
#include "core/pe/scanner_pe.h"

#include <stdexcept>

#include "core/pe/block_matching.h"
#include "core/pe/exif_matching.h"
#include "core/pe/photo.h"
#include "tscommon/translation.h"

namespace core::pe {

std::vector<ScanOption> ScannerPE::scan_options() {
  return {
      {ScanType::FuzzyBlock, tscommon::tr("Contents")},
      {ScanType::ExifTimestamp, tscommon::tr("EXIF Timestamp")},
  };
}

std::vector<Match> ScannerPE::_getmatches(std::vector<FilePtr> files, tscommon::Job& j) {
  // Checked up front, so the choice below can take anything but FuzzyBlock as ExifTimestamp.
  if (scan_type != ScanType::FuzzyBlock && scan_type != ScanType::ExifTimestamp)
    throw std::invalid_argument("Invalid scan type");
  std::vector<PicturePtr> pictures;
  pictures.reserve(files.size());
  for (FilePtr& file : files) {
    if (auto photo = std::dynamic_pointer_cast<Photo>(file))
      pictures.push_back(as_picture(photo));
  }
  // Gives up this list's hold on the files; the pictures keep their photos alive on their own.
  files = {};
  const std::vector<PictureMatch> found =
      scan_type == ScanType::FuzzyBlock
          ? getmatches(pictures, cache_path ? cache_path->str() : std::string(),
                       min_match_percentage, match_scaled, j)
          : getmatches_by_timestamp(pictures, match_scaled, j);
  std::vector<Match> matches;
  matches.reserve(found.size());
  for (const PictureMatch& m : found)
    matches.push_back({photo_of(*m.first), photo_of(*m.second), m.percentage});
  return matches;
}

} // namespace core::pe
