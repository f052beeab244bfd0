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

namespace log = tscommon::log;

// Digests are read ahead for this many files to read at a time, spread over the cores, so that
// hashing uses every core while progress and cancellation still move bucket by bucket.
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

// A file is compared with the others of its bucket unless it is a reference file among reference
// files only: reference files never pair with each other.
bool compared(const FilePtr& file, size_t non_ref_others) {
  return !file->is_ref || non_ref_others > 0;
}

// The files of one size, as places in the list of files the scan was given: the list outlives
// the buckets, and the files are not shared once more each.
using Bucket = std::vector<const FilePtr*>;

// Digests of one bucket's files, each asked of its file once: a file whose read fails would
// otherwise be opened again for every file it is compared with.
class BucketDigests {
public:
  explicit BucketDigests(const Bucket& files) : files_(&files), slots_(files.size()) {
    for (const FilePtr* file : files)
      non_ref_ += (*file)->is_ref ? 0U : 1U;
  }

  // Takes each compared file's stamp before anything is read (what the stale check holds the
  // file to afterwards), and the digests the cache knows for it. Returns how many compared files
  // still lack a digest: what reading this bucket will cost.
  size_t prepare(DigestCache* cache) {
    size_t unknown = 0;
    for (size_t i = 0; i < size(); ++i) {
      if (!is_compared(i))
        continue;
      std::optional<FileStamp> stamp = file(i)->stamp();
      if (cache && stamp && !file(i)->digests_read_other_files()) {
        DigestCache::Digests known = cache->get(*stamp, file(i)->class_name());
        file(i)->set_digests(known.sample, known.whole);
        slots_[i].cached_sample = known.sample.has_value();
        slots_[i].cached_whole = known.whole.has_value();
      }
      if (!file(i)->has_sha256partial() || !file(i)->has_sha256())
        ++unknown;
    }
    return unknown;
  }

  // The sample digest of every compared file that does not have it yet.
  void want_partials(std::vector<DigestRead>& reads) {
    for (size_t i = 0; i < size(); ++i) {
      if (!is_compared(i))
        continue;
      // Known ones (from the cache) are taken here: no thread is started for what is not read.
      if (file(i)->has_sha256partial())
        partial(i);
      else
        reads.push_back({file(i)->size(), [this, i] { partial(i); }});
    }
  }

  // The full digest of every file whose sample equals that of a file it is compared with.
  void want_fulls(std::vector<DigestRead>& reads) {
    // When the cache knew every full digest, they are taken as they are: a file whose sample no
    // other file shares has a full digest no other file shares either.
    if (all_fulls_known()) {
      for (size_t i = 0; i < size(); ++i) {
        if (is_compared(i))
          full(i);
      }
      return;
    }
    for (auto& [sample, count] : by_sample()) {
      for (size_t i : count.members) {
        size_t non_ref_others = count.non_ref - (file(i)->is_ref ? 0 : 1);
        if (count.members.size() < 2 || !compared(file(i), non_ref_others))
          continue;
        if (file(i)->has_sha256())
          full(i);
        else
          reads.push_back({file(i)->size(), [this, i] { full(i); }});
      }
    }
  }

  // The classes of this bucket, after the stale check, in the order of their first member.
  void classes(std::vector<ContentsClass>& out) {
    std::map<Digest, size_t> class_of;
    std::vector<std::vector<size_t>> found;
    for (size_t i = 0; i < size(); ++i) {
      const std::optional<Digest> whole = known(slots_[i].full);
      if (!whole || !known(slots_[i].partial))
        continue;
      auto [it, inserted] = class_of.try_emplace(*whole, found.size());
      if (inserted)
        found.emplace_back();
      found[it->second].push_back(i);
    }
    for (std::vector<size_t>& members : found) {
      // Reference files never pair with each other: a class of them only is asked nothing more.
      if (members.size() < 2 ||
          std::all_of(members.begin(), members.end(), [&](size_t i) { return file(i)->is_ref; }))
        continue;
      std::erase_if(members, [&](size_t i) { return changed(i); });
      ContentsClass kept;
      for (size_t i : members)
        kept.push_back(file(i));
      const bool any_non_ref =
          std::any_of(kept.begin(), kept.end(), [](const FilePtr& f) { return !f->is_ref; });
      if (kept.size() >= 2 && any_non_ref)
        out.push_back(std::move(kept));
    }
  }

  // Stores in the cache what was read here and not known to it, for files that did not change.
  void store(DigestCache& cache) {
    for (size_t i = 0; i < size(); ++i) {
      const bool new_sample = known(slots_[i].partial) && !slots_[i].cached_sample;
      const bool new_whole = known(slots_[i].full) && !slots_[i].cached_whole;
      if ((!new_sample && !new_whole) || stale_.contains(i) || file(i)->digests_read_other_files())
        continue;
      if (std::optional<FileStamp> stamp = file(i)->stamp())
        cache.put(*stamp, file(i)->class_name(), file(i)->path(),
                  {known(slots_[i].partial), known(slots_[i].full)});
    }
  }

private:
  struct SampleCount {
    std::vector<size_t> members;
    size_t non_ref = 0;
  };

  std::map<Digest, SampleCount> by_sample() const {
    std::map<Digest, SampleCount> counts;
    for (size_t i = 0; i < size(); ++i) {
      if (auto sample = known(slots_[i].partial)) {
        auto& count = counts[*sample];
        count.members.push_back(i);
        count.non_ref += file(i)->is_ref ? 0U : 1U;
      }
    }
    return counts;
  }

  bool all_fulls_known() const {
    for (size_t i = 0; i < size(); ++i) {
      if (is_compared(i) && !file(i)->has_sha256())
        return false;
    }
    return true;
  }

  bool is_compared(size_t i) const {
    return size() > 1 && compared(file(i), non_ref_ - (file(i)->is_ref ? 0 : 1));
  }

  // Whether the file on disk is no longer the one whose digests were read (or, for digests the
  // cache held for the walk's stamp, the one the walk saw): its size or modification time moved,
  // or it is gone. This is the scan's last look at the file, so it also stands for the test that
  // the file still exists.
  bool changed(size_t i) {
    const std::optional<FileStamp> then = file(i)->stamp();
    const std::optional<EntryStat> now = entry_stat(file(i)->path());
    if (then && now && now->size == then->size && now->mtime_ns == then->mtime_ns &&
        now->device == then->device && now->inode == then->inode)
      return false;
    log::warning("'%s' changed while it was compared; left out of the results",
                 file(i)->path().str().c_str());
    stale_.emplace(i, true);
    return true;
  }

  static std::optional<Digest> known(const std::optional<std::optional<Digest>>& asked) {
    return asked ? *asked : std::nullopt;
  }

  const std::optional<Digest>& partial(size_t i) {
    if (!slots_[i].partial)
      slots_[i].partial = file(i)->sha256partial();
    return *slots_[i].partial;
  }

  const std::optional<Digest>& full(size_t i) {
    if (!slots_[i].full)
      slots_[i].full = file(i)->sha256();
    return *slots_[i].full;
  }

  std::size_t size() const { return files_->size(); }
  const FilePtr& file(size_t i) const { return *(*files_)[i]; }

  const Bucket* files_;
  size_t non_ref_ = 0;
  // What is known of each file, in the bucket's order.
  struct Slot {
    // Outer optional: asked yet; inner: the answer, absent when the contents could not be read.
    std::optional<std::optional<Digest>> partial;
    std::optional<std::optional<Digest>> full;
    // Whether the cache gave them.
    bool cached_sample = false;
    bool cached_whole = false;
  };
  std::vector<Slot> slots_;
  std::unordered_map<size_t, bool> stale_;
};

// Reads the digests the buckets will compare, samples before full digests, on `threads` threads.
// Each file belongs to one bucket, so no two threads touch the same file object; files whose
// digests read other files (folders read their sub-folders') get one thread.
void read_digests_ahead(std::vector<BucketDigests>& digests, std::size_t threads,
                        tscommon::Job& j) {
  std::vector<DigestRead> reads;
  auto read_all = [&] {
    if (reads.empty())
      return;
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

// "N matches found", for each bucket's progress: translated once, and made again only when the
// count moved.
class MatchesFound {
public:
  std::string_view operator()(std::size_t count) {
    if (text_.empty() || count != count_) {
      text_ = tscommon::fill_format(format_, {std::to_string(count)});
      count_ = count;
    }
    return text_;
  }

private:
  const std::string format_ = tscommon::tr("%d matches found");
  std::size_t count_ = 0;
  std::string text_;
};

} // namespace

void append_class_matches(const ContentsClass& members, std::vector<Match>& matches) {
  for (size_t x = 0; x < members.size(); ++x) {
    for (size_t y = x + 1; y < members.size(); ++y) {
      if (!(members[x]->is_ref && members[y]->is_ref))
        matches.push_back(Match{members[x], members[y], 100});
    }
  }
}

std::size_t class_match_count(const ContentsClass& members) {
  const size_t refs = static_cast<size_t>(
      std::count_if(members.begin(), members.end(), [](const FilePtr& f) { return f->is_ref; }));
  const size_t n = members.size();
  return n * (n - 1) / 2 - (refs < 2 ? 0 : refs * (refs - 1) / 2);
}

std::vector<ContentsClass> get_contents_classes(const std::vector<FilePtr>& files, tscommon::Job& j,
                                                DigestCache* cache) {
  return get_contents_classes(files, j, [cache] { return cache; });
}

std::vector<ContentsClass> get_contents_classes(const std::vector<FilePtr>& files, tscommon::Job& j,
                                                const std::function<DigestCache*()>& open_cache) {
  // Buckets in the order their size first appears, files in the given order, so that the same
  // files always give the same classes in the same order. Sorted rather than hashed by size: most
  // sizes are a bucket of one, and a sort makes nothing for them.
  std::vector<std::pair<std::int64_t, size_t>> by_size;
  by_size.reserve(files.size());
  bool shared_reads = false;
  for (size_t i = 0; i < files.size(); ++i) {
    shared_reads = shared_reads || files[i]->digests_read_other_files();
    if (const std::int64_t size = files[i]->size(); size != 0)
      by_size.emplace_back(size, i);
  }
  std::sort(by_size.begin(), by_size.end());
  std::vector<Bucket> buckets;
  for (size_t run = 0; run < by_size.size();) {
    size_t end = run + 1;
    while (end < by_size.size() && by_size[end].first == by_size[run].first)
      ++end;
    if (end - run > 1) {
      Bucket& bucket = buckets.emplace_back();
      bucket.reserve(end - run);
      for (size_t k = run; k < end; ++k)
        bucket.push_back(&files[by_size[k].second]);
    }
    run = end;
  }
  std::sort(buckets.begin(), buckets.end(),
            [](const Bucket& a, const Bucket& b) { return a.front() < b.front(); });

  const std::size_t threads = shared_reads ? 1 : DIGEST_THREADS;
  DigestCache* const cache = open_cache();

  std::vector<ContentsClass> classes;
  std::size_t match_count = 0;
  MatchesFound matches_found;
  j.start_job(static_cast<int>(buckets.size()), matches_found(0));
  for (size_t first = 0; first < buckets.size();) {
    size_t last = first;
    // Files whose digests the cache knew cost next to nothing: only those still to read count.
    size_t batch_files = 0;
    std::vector<BucketDigests> digests;
    while (last < buckets.size() && (last == first || batch_files < FILES_PER_BATCH))
      batch_files += digests.emplace_back(buckets[last++]).prepare(cache);
    if (cache)
      cache->commit();
    read_digests_ahead(digests, threads, j);
    // The stale check asks the disk about every member of a class: on every core, each bucket
    // into its own list, so that the classes keep their order.
    std::vector<std::vector<ContentsClass>> found(digests.size());
    tscommon::parallel_for(
        digests.size(), [&](size_t b) { digests[b].classes(found[b]); }, j, shared_reads ? 1 : 0);
    for (size_t b = 0; b < digests.size(); ++b) {
      for (ContentsClass& members : found[b]) {
        match_count += class_match_count(members);
        classes.push_back(std::move(members));
      }
      if (cache)
        digests[b].store(*cache);
      j.add_progress(1, matches_found(match_count));
    }
    if (cache)
      cache->commit();
    first = last;
  }
  return classes;
}

std::vector<Match> getmatches_by_contents(const std::vector<FilePtr>& files, tscommon::Job& j,
                                          DigestCache* cache) {
  std::vector<Match> matches;
  for (const ContentsClass& members : get_contents_classes(files, j, cache))
    append_class_matches(members, matches);
  return matches;
}

} // namespace core
