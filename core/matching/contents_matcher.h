#pragma once

#include <vector>

#include "core/grouping/match.h"
#include "tscommon/job.h"

namespace core {

// Pairs files of equal size whose sample and then full digests are equal; files of size 0, files
// whose digests cannot be read and pairs of two reference-folder files never match.
std::vector<Match> getmatches_by_contents(const std::vector<FilePtr>& files,
                                          tscommon::Job& j = tscommon::nulljob());

} // namespace core
