/*
 * Pairs pictures that carry the same EXIF timestamp. One pass over the pictures, reporting
 * progress to the job, groups them by timestamp; a second pass over the groups compares dimensions
 * where required and emits the pairs.
 */
#include "core/pe/exif_matching.h"

#include <string>
#include <unordered_map>

#include "tscommon/translation.h"

namespace core::pe {

std::vector<PictureMatch> getmatches_by_timestamp(const std::vector<PicturePtr>& pictures,
                                                  bool match_scaled, tscommon::Job& j) {
  // Timestamps in the order they first appear, so that the matches come out in a fixed order.
  std::vector<std::string> order;
  std::unordered_map<std::string, std::vector<PicturePtr>> by_timestamp;
  j.iter_with_progress(
      pictures,
      [&](const PicturePtr& picture) {
        std::string timestamp = picture->exif_timestamp();
        if (timestamp.empty() || timestamp == NULL_EXIF_TIMESTAMP)
          return;
        // The key is copied into the map, so the string is still intact when it is moved into
        // `order` below; each timestamp enters `order` once, with its first picture.
        auto [it, added] = by_timestamp.try_emplace(timestamp);
        if (added)
          order.push_back(std::move(timestamp));
        it->second.push_back(picture);
      },
      tscommon::tr("Read EXIF of %d/%d pictures").c_str());
  std::vector<PictureMatch> matches;
  for (const std::string& timestamp : order) {
    const auto& group = by_timestamp.at(timestamp);
    for (std::size_t a = 0; a < group.size(); ++a) {
      // Starting after `a` gives each pair once and never a picture with itself: a group of three
      // yields 0-1, 0-2 and 1-2, a group of one nothing.
      for (std::size_t b = a + 1; b < group.size(); ++b) {
        if (!match_scaled && group[a]->dimensions() != group[b]->dimensions())
          continue;
        matches.push_back({group[a], group[b], 100});
      }
    }
  }
  return matches;
}

} // namespace core::pe
