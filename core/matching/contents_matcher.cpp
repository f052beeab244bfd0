#include "core/matching/contents_matcher.h"

#include "tscommon/log.h"
#include "tscommon/parallel.h"
#include "tscommon/translation.h"
#include "tscommon/util.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>

namespace core {

namespace {

// Digests are read ahead for this many files at a time, spread over the cores, so that hashing
// uses every core while progress and cancellation still move bucket by bucket.
constexpr size_t FILES_PER_BATCH = 2048;

// Reading digests waits on the disk as much as it hashes: with a cold cache, several reads in
// flight per core keep the disk busy, and with a warm one the extra threads cost next to nothing.
const size_t DIGEST_THREADS = 4 * tscommon::core_count();

// One digest to read, and how long it takes (the file's size), so that the longest go first and
// no core waits alone on a large file at the end of a batch.
struct DigestRead {
  std::int64_t size;
  std::function<void()> read;
};

// Digests of one bucket's files, each asked of its file once: a file whose read fails would
// otherwise be opened again for every pair it is in.
class BucketDigests {
public:
  explicit BucketDigests(const std::vector<FilePtr>& files)
      : files_(&files), partial_(files.size()), full_(files.size()) {}

  // Equal contents: equal samples first, whole contents only then. A digest that cannot be read
  // never equals anything, not even another one that cannot be read.
  bool same_contents(size_t a, size_t b) {
    const auto& partial_a = partial(a);
    if (!partial_a)
      return false;
    const auto& partial_b = partial(b);
    if (!partial_b || *partial_a != *partial_b)
      return false;
    const auto& full_a = full(a);
    if (!full_a)
      return false;
    const auto& full_b = full(b);
    return full_b && *full_a == *full_b;
  }

  // The sample digest of every file that is in at least one pair to compare: any file beside
  // another, except a reference file among reference files only.
  void want_partials(std::vector<DigestRead>& reads) {
    const auto& files = *files_;
    size_t non_ref = 0;
    for (const auto& file : files)
      non_ref += file->is_ref ? 0U : 1U;
    for (size_t i = 0; i < files.size(); ++i) {
      size_t non_ref_others = non_ref - (files[i]->is_ref ? 0 : 1);
      if (files.size() > 1 && (!files[i]->is_ref || non_ref_others > 0))
        reads.push_back({files[i]->size(), [this, i] { partial(i); }});
    }
  }

  // The full digest of every file whose sample equals that of a file it is compared with: exactly
  // the full digests that the comparison will ask for.
  void want_fulls(std::vector<DigestRead>& reads) {
    const auto& files = *files_;
    struct Count {
      size_t all = 0;
      size_t non_ref = 0;
    };
    std::map<Digest, Count> by_sample;
    for (size_t i = 0; i < files.size(); ++i) {
      if (auto sample = known_partial(i)) {
        auto& count = by_sample[*sample];
        ++count.all;
        count.non_ref += files[i]->is_ref ? 0U : 1U;
      }
    }
    for (size_t i = 0; i < files.size(); ++i) {
      auto sample = known_partial(i);
      if (!sample)
        continue;
      const Count& count = by_sample[*sample];
      size_t non_ref_others = count.non_ref - (files[i]->is_ref ? 0 : 1);
      if (files[i]->is_ref ? non_ref_others > 0 : count.all > 1)
        reads.push_back({files[i]->size(), [this, i] { full(i); }});
    }
  }

private:
  std::optional<Digest> known_partial(size_t i) const {
    return partial_[i] ? *partial_[i] : std::nullopt;
  }

  const std::optional<Digest>& partial(size_t i) {
    if (!partial_[i])
      partial_[i] = (*files_)[i]->md5partial();
    return *partial_[i];
  }

  const std::optional<Digest>& full(size_t i) {
    if (!full_[i])
      full_[i] = (*files_)[i]->md5();
    return *full_[i];
  }

  const std::vector<FilePtr>* files_;
  // Outer optional: asked yet; inner: the answer, absent when the contents could not be read.
  std::vector<std::optional<std::optional<Digest>>> partial_;
  std::vector<std::optional<std::optional<Digest>>> full_;
};

// Reads the digests the buckets will compare, samples before full digests, on `threads` threads.
// Each file belongs to one bucket, so no two threads touch the same file object; files whose
// digests read other files (folders read their sub-folders') get one thread.
void read_digests_ahead(std::vector<BucketDigests>& digests, std::size_t threads,
                        tscommon::Job& j) {
  std::vector<DigestRead> reads;
  auto read_all = [&] {
    std::stable_sort(reads.begin(), reads.end(),
                     [](const DigestRead& a, const DigestRead& b) { return a.size > b.size; });
    tscommon::parallel_for(
        reads.size(), [&](size_t i) { reads[i].read(); }, j, threads);
    reads.clear();
  };
  for (auto& bucket : digests)
    bucket.want_partials(reads);
  read_all();
  for (auto& bucket : digests)
    bucket.want_fulls(reads);
  read_all();
}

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

  const bool shared_reads = std::any_of(files.begin(), files.end(), [](const FilePtr& file) {
    return file->digests_read_other_files();
  });
  const std::size_t threads = shared_reads ? 1 : DIGEST_THREADS;

  std::vector<Match> matches;
  j.start_job(static_cast<int>(buckets.size()),
              tscommon::fill_format(tscommon::tr("%d matches found"), {"0"}));
  for (size_t first = 0; first < buckets.size();) {
    size_t last = first;
    size_t batch_files = 0;
    std::vector<BucketDigests> digests;
    while (last < buckets.size() && (last == first || batch_files < FILES_PER_BATCH)) {
      batch_files += buckets[last].size();
      digests.emplace_back(buckets[last++]);
    }
    read_digests_ahead(digests, threads, j);
    for (size_t b = first; b < last; ++b) {
      const auto& bucket = buckets[b];
      auto& bucket_digests = digests[b - first];
      for (size_t x = 0; x < bucket.size(); ++x) {
        for (size_t y = x + 1; y < bucket.size(); ++y) {
          if (bucket[x]->is_ref && bucket[y]->is_ref)
            continue;
          if (bucket_digests.same_contents(x, y))
            matches.push_back(Match{bucket[x], bucket[y], 100});
        }
      }
      j.add_progress(1, tscommon::fill_format(tscommon::tr("%d matches found"),
                                              {std::to_string(matches.size())}));
    }
    first = last;
  }
  return matches;
}

} // namespace core
