#include "core/group.h"

#include "tscommon/log.h"

#include <cstdint>
#include <unordered_map>

namespace core {

namespace {

// Digests of one bucket's files, each asked of its file once: a file whose read fails would
// otherwise be opened again for every pair it is in.
class BucketDigests {
public:
  explicit BucketDigests(const std::vector<FilePtr>& files)
      : files_(files), partial_(files.size()), full_(files.size()) {}

  // Equal contents: equal samples first, whole contents only then. A digest that cannot be read
  // never equals anything, not even another one that cannot be read.
  bool same_contents(size_t a, size_t b, tscommon::Job& j) {
    const auto& partial_a = partial(a);
    if (!partial_a)
      return false;
    const auto& partial_b = partial(b);
    if (!partial_b || *partial_a != *partial_b)
      return false;
    const auto& full_a = full(a, j);
    if (!full_a)
      return false;
    const auto& full_b = full(b, j);
    return full_b && *full_a == *full_b;
  }

private:
  const std::optional<Digest>& partial(size_t i) {
    if (!partial_[i])
      partial_[i] = files_[i]->md5partial();
    return *partial_[i];
  }

  const std::optional<Digest>& full(size_t i, tscommon::Job& j) {
    if (!full_[i]) {
      // Digesting a whole file can take long: give a cancellation a chance first.
      j.check_if_cancelled();
      full_[i] = files_[i]->md5();
    }
    return *full_[i];
  }

  const std::vector<FilePtr>& files_;
  // Outer optional: asked yet; inner: the answer, absent when the contents could not be read.
  std::vector<std::optional<std::optional<Digest>>> partial_;
  std::vector<std::optional<std::optional<Digest>>> full_;
};

} // namespace

std::vector<Match> getmatches_by_contents(const std::vector<FilePtr>& files, tscommon::Job& j) {
  // Buckets in the order their size first appears, files in the given order, so that the same
  // files always give the same matches in the same order.
  std::vector<std::vector<FilePtr>> buckets;
  std::unordered_map<std::int64_t, size_t> bucket_of_size;
  for (const FilePtr& file : files) {
    const std::int64_t size = file->size();
    if (size == 0)
      continue;
    auto [it, inserted] = bucket_of_size.try_emplace(size, buckets.size());
    if (inserted)
      buckets.emplace_back();
    buckets[it->second].push_back(file);
  }
  bucket_of_size.clear();
  std::erase_if(buckets, [](const std::vector<FilePtr>& bucket) { return bucket.size() < 2; });

  std::vector<Match> matches;
  j.start_job(static_cast<int>(buckets.size()), "0 matches found");
  for (const auto& bucket : buckets) {
    BucketDigests digests(bucket);
    for (size_t a = 0; a < bucket.size(); ++a) {
      for (size_t b = a + 1; b < bucket.size(); ++b) {
        if (bucket[a]->is_ref && bucket[b]->is_ref)
          continue;
        if (digests.same_contents(a, b, j))
          matches.push_back(Match{bucket[a], bucket[b], 100});
      }
    }
    j.add_progress(1, tscommon::log::sprintf("%d matches found", static_cast<int>(matches.size())));
  }
  return matches;
}

} // namespace core
