#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "core/files/digest_cache.h"
#include "core/grouping/match.h"
#include "tscommon/job.h"

namespace core {

// Files of equal contents, in the order they were given. Equal contents are an equivalence, so a
// class stands for every pair of its members at 100 % without making them.
using ContentsClass = std::vector<FilePtr>;

// The classes of files of equal size whose sample and then full digests are equal, at least two
// files each and at least one of them not from a reference folder; files of size 0 and files whose
// digests cannot be read are in none. Classes come bucket by bucket (sizes in the order they first
// appear), and in a bucket by their first member. Digests known to `cache` for unchanged files are
// not read again; those read are stored in it. A file that changed since it was collected (size
// or modification time) is left out with a warning.
std::vector<ContentsClass> get_contents_classes(const std::vector<FilePtr>& files,
                                                tscommon::Job& j = tscommon::nulljob(),
                                                DigestCache* cache = nullptr);
// The same, with the cache asked of `open_cache` (which may give null) once the files are sorted
// by size: a cache still opening on another thread has that long to get ready.
std::vector<ContentsClass> get_contents_classes(const std::vector<FilePtr>& files, tscommon::Job& j,
                                                const std::function<DigestCache*()>& open_cache);

// The matches a class stands for: each unordered pair once, in class order, except pairs of two
// reference-folder files.
void append_class_matches(const ContentsClass& members, std::vector<Match>& matches);
// Their number, without making them.
std::size_t class_match_count(const ContentsClass& members);

// Every match of every class: the contents matches pair by pair.
std::vector<Match> getmatches_by_contents(const std::vector<FilePtr>& files,
                                          tscommon::Job& j = tscommon::nulljob(),
                                          DigestCache* cache = nullptr);

} // namespace core
