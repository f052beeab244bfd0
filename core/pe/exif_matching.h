#pragma once

#include <vector>

#include "core/pe/picture.h"
#include "tscommon/job.h"

namespace core::pe {

// The timestamp that cameras without a clock write; it matches nothing.
inline constexpr const char* NULL_EXIF_TIMESTAMP = "0000:00:00 00:00:00";

// Matches of 100 % for every two pictures taken at the same second by their EXIF timestamp;
// pictures of different dimensions only with `match_scaled`.
std::vector<PictureMatch> getmatches_by_timestamp(const std::vector<PicturePtr>& pictures,
                                                  bool match_scaled,
                                                  tscommon::Job& j = tscommon::nulljob());

} // namespace core::pe
