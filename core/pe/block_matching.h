#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/pe/picture.h"
#include "tscommon/job.h"

// Matching pictures by the colours of their blocks: every picture's blocks are made once and
// kept in the picture cache, then every pair of pictures is compared on a pool of worker threads
// that read the blocks from the cache themselves, each chunk of pictures once for all of them.
namespace core::pe {

class Cache;

inline constexpr int BLOCK_COUNT_PER_SIDE = 15;
// Block pairs compared before the comparer may give up on clearly different pictures.
inline constexpr int MIN_ITERATIONS = 3;
inline constexpr std::size_t DEFAULT_CHUNK_SIZE = 1000;
inline constexpr std::size_t MIN_CHUNK_SIZE = 100;
// A memory shortage on a picture smaller than this is taken as a general one.
inline constexpr std::int64_t LARGE_PICTURE_SIZE = 10'485'760;

// Tasks left pending after a submission: the number of processors plus one, or 8 when it cannot
// be known (a warning is then logged once).
std::size_t results_queue_limit();

// What a worker knows of a picture: its dimensions (absent when pictures of other dimensions may
// match) and whether it lies in a reference folder.
struct PictureInfo {
  std::optional<Dimensions> dimensions;
  bool is_ref = false;
};
using PictureInfoMap = std::unordered_map<std::int64_t, PictureInfo>;

// Two cache entry ids and how alike their pictures are.
struct IdMatch {
  std::int64_t first = 0;
  std::int64_t second = 0;
  int percentage = 0;
  friend bool operator==(const IdMatch&, const IdMatch&) = default;
};

// The matches of the pictures alike at `threshold` percent or more. Pictures of different
// dimensions match only with `match_scaled`; two pictures in reference folders never do; a
// percentage of 100 stands only for pictures whose whole contents are equal. When the cache at
// `cache_path` cannot be used (locked, or its folder cannot be written), a temporary one serves
// this scan, with a warning; an empty `cache_path` asks for a temporary one at once.
std::vector<PictureMatch> getmatches(const std::vector<PicturePtr>& pictures,
                                     const std::string& cache_path, int threshold,
                                     bool match_scaled, tscommon::Job& j = tscommon::nulljob());

// Makes sure every picture has its blocks in the cache, decoding on every core while this thread
// writes the cache; answers the pictures ready for comparison, in their order. Pictures that
// cannot be decoded are left out with a warning.
std::vector<PicturePtr> prepare_pictures(const std::vector<PicturePtr>& pictures,
                                         const std::string& cache_path, bool with_dimensions,
                                         tscommon::Job& j = tscommon::nulljob());

// The pictures cut into consecutive chunks: at least two per processor, of at least
// MIN_CHUNK_SIZE pictures each.
template <class T>
std::vector<std::vector<T>> get_chunks(const std::vector<T>& pictures, std::size_t processors);

// One comparison task: every picture of `ref_ids` with every one of `other_ids`, or every two
// distinct pictures of `ref_ids` when there is no second chunk. Opens its own read-only
// connection to the cache.
std::vector<IdMatch> async_compare(const std::vector<std::int64_t>& ref_ids,
                                   const std::optional<std::vector<std::int64_t>>& other_ids,
                                   const std::string& cache_path, int threshold,
                                   const PictureInfoMap& picinfo);
// The same through a read-only connection that the worker keeps for all its tasks.
std::vector<IdMatch> async_compare(const std::vector<std::int64_t>& ref_ids,
                                   const std::optional<std::vector<std::int64_t>>& other_ids,
                                   Cache& cache, int threshold, const PictureInfoMap& picinfo);

namespace detail {
// The chunk size for `count` pictures and `processors` processors, logged.
std::size_t chunk_size(std::size_t count, std::size_t processors);
} // namespace detail

template <class T>
std::vector<std::vector<T>> get_chunks(const std::vector<T>& pictures, std::size_t processors) {
  const std::size_t size = detail::chunk_size(pictures.size(), processors);
  std::vector<std::vector<T>> chunks;
  for (std::size_t start = 0; start < pictures.size(); start += size) {
    const std::size_t end = std::min(pictures.size(), start + size);
    chunks.emplace_back(pictures.begin() + static_cast<std::ptrdiff_t>(start),
                        pictures.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return chunks;
}

} // namespace core::pe
