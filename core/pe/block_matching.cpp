#include "core/pe/block_matching.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <future>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "core/pe/cache.h"
#include "core/pe/shelve_cache.h"
#include "core/pe/sqlite.h"
#include "core/pe/worker_pool.h"
#include "tscommon/log.h"
#include "tscommon/parallel.h"
#include "tscommon/translation.h"
#include "tscommon/util.h"

namespace core::pe {
namespace {

namespace log = tscommon::log;
using tscommon::Job;

constexpr auto CANCEL_CHECK_INTERVAL = std::chrono::milliseconds(100);
// Pictures read in parallel before this thread writes their blocks to the cache: enough that the
// cores rarely wait for each other, while the blocks held meanwhile stay small.
constexpr std::size_t PICTURES_PER_CORE_AND_BATCH = 32;

// A folder of its own for a scan whose cache file cannot be used; removed with everything in it.
class TemporaryFolder {
public:
  TemporaryFolder() {
    std::string templ =
        (std::filesystem::temp_directory_path() / "fennikin-pictures-XXXXXX").string();
    if (!::mkdtemp(templ.data()))
      throw std::system_error(errno, std::generic_category(), "creating a temporary folder");
    path_ = templ;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

// Opens the cache for writing. A store that cannot be opened (locked beyond the time-out, or in a
// folder that cannot be written) must not stop the scan: a new store in a temporary folder serves
// it instead, and `path` then names that one. Without a path, such a store is the scan's own.
std::unique_ptr<Cache> open_for_scan(std::string& path, std::optional<TemporaryFolder>& temporary) {
  if (!path.empty()) {
    std::string reason;
    try {
      return get_cache(path);
    } catch (const sqlite::DatabaseError& e) {
      reason = e.what();
    } catch (const ShelveError& e) {
      reason = e.what();
    }
    log::warning("Picture cache %s cannot be used (%s); this scan uses a temporary one",
                 path.c_str(), reason.c_str());
  }
  temporary.emplace();
  path = temporary->path() +
         (path.ends_with("shelve") ? "/cached_pictures.shelve" : "/cached_pictures.db");
  return get_cache(path);
}

// One picture of a preparation batch.
struct Candidate {
  PicturePtr picture;
  std::string path;
  bool needs_blocks = false;
  Blocks blocks;
  enum class Outcome { ready, skipped, failed, out_of_memory } outcome = Outcome::ready;
  std::string error;
};

std::vector<PicturePtr> prepare(Cache& cache, const std::vector<PicturePtr>& pictures,
                                bool with_dimensions, Job& j) {
  cache.purge_outdated();
  // One reading of what the cache holds rather than one query per picture.
  std::unordered_set<std::string> cached;
  cache.for_each_path([&cached](const std::string& path) { cached.insert(path); });
  std::vector<PicturePtr> prepared;
  const auto total = static_cast<int>(pictures.size());
  auto describe = [total](int done) {
    return tscommon::fill_format(tscommon::tr("Analyzed %d/%d pictures"),
                                 {std::to_string(done), std::to_string(total)});
  };
  j.start_job(total, describe(0));
  const std::size_t batch_size = PICTURES_PER_CORE_AND_BATCH * tscommon::core_count();
  int done = 0;
  try {
    for (std::size_t start = 0; start < pictures.size(); start += batch_size) {
      std::vector<Candidate> batch;
      for (std::size_t i = start; i < std::min(pictures.size(), start + batch_size); ++i) {
        Candidate c;
        c.picture = pictures[i];
        c.path = c.picture->path_text();
        if (c.path.empty()) {
          log::warning("We have a picture with a null path here");
          c.outcome = Candidate::Outcome::skipped;
        } else {
          log::debug("Analyzing picture at %s", c.path.c_str());
          c.needs_blocks = !cached.contains(c.path);
        }
        batch.push_back(std::move(c));
      }
      // Decoding is the slow part: every core decodes while the cache waits for the results.
      tscommon::parallel_for(
          batch.size(),
          [&](std::size_t k) {
            Candidate& c = batch[k];
            if (c.outcome == Candidate::Outcome::skipped)
              return;
            try {
              if (with_dimensions)
                c.picture->dimensions();
              if (c.needs_blocks)
                c.blocks = c.picture->get_blocks(BLOCK_COUNT_PER_SIDE);
            } catch (const std::bad_alloc&) {
              c.outcome = Candidate::Outcome::out_of_memory;
            } catch (const PictureError& e) {
              c.outcome = Candidate::Outcome::failed;
              c.error = e.what();
            } catch (const std::system_error& e) {
              c.outcome = Candidate::Outcome::failed;
              c.error = e.what();
            } catch (const std::invalid_argument& e) {
              c.outcome = Candidate::Outcome::failed;
              c.error = e.what();
            }
          },
          j);
      for (Candidate& c : batch) {
        if (c.outcome == Candidate::Outcome::ready && c.needs_blocks) {
          try {
            cache.set(c.path, c.blocks);
          } catch (const std::bad_alloc&) {
            c.outcome = Candidate::Outcome::out_of_memory;
          }
        }
        switch (c.outcome) {
        case Candidate::Outcome::ready:
          prepared.push_back(c.picture);
          break;
        case Candidate::Outcome::skipped:
          break;
        case Candidate::Outcome::failed:
          log::warning("%s", c.error.c_str());
          break;
        case Candidate::Outcome::out_of_memory: {
          const std::int64_t size = c.picture->size();
          log::warning("Ran out of memory while reading %s of size %lld", c.path.c_str(),
                       static_cast<long long>(size));
          // Running short on a small picture means memory is short for everything.
          if (size < LARGE_PICTURE_SIZE)
            throw std::bad_alloc();
          break;
        }
        }
        ++done;
        j.set_progress(done, describe(done));
      }
    }
  } catch (const std::bad_alloc&) {
    log::warning("Ran out of memory while preparing pictures");
  }
  return prepared;
}

// Which pictures of the 100 % matches hold equal bytes, found before verification asks. Only
// pictures of equal sizes can; those linked by such matches form sets, and each picture of a set
// is compared with one member of every class of equal contents found in it so far, so that n
// copies of one picture take n - 1 comparisons. The sets are compared side by side, each on one
// thread, so that no picture is read by two threads at once.
class EqualContents {
public:
  EqualContents(const std::vector<IdMatch>& collected,
                const std::unordered_map<std::int64_t, PicturePtr>& by_id, Job& j) {
    std::unordered_map<Picture*, Picture*> parent;
    auto root = [&parent](Picture* p) {
      while (parent.at(p) != p)
        p = parent[p] = parent.at(parent.at(p));
      return p;
    };
    std::vector<Picture*> order;
    for (const IdMatch& m : collected) {
      if (m.percentage != 100)
        continue;
      Picture* first = by_id.at(m.first).get();
      Picture* second = by_id.at(m.second).get();
      if (first->size() != second->size())
        continue;
      for (Picture* p : {first, second}) {
        if (parent.emplace(p, p).second)
          order.push_back(p);
      }
      parent[root(first)] = root(second);
    }
    std::unordered_map<Picture*, std::size_t> set_of_root;
    std::vector<std::vector<Picture*>> sets;
    for (Picture* p : order) {
      auto [it, added] = set_of_root.try_emplace(root(p), sets.size());
      if (added)
        sets.emplace_back();
      sets[it->second].push_back(p);
      class_of_.emplace(p, nullptr);
    }
    // Every entry exists already: each thread writes only the values of its own set's pictures.
    tscommon::parallel_for(
        sets.size(),
        [&](std::size_t i) {
          std::vector<Picture*> classes;
          for (Picture* p : sets[i]) {
            auto found = std::find_if(classes.begin(), classes.end(),
                                      [p](Picture* member) { return p->same_contents(*member); });
            if (found == classes.end())
              found = classes.insert(classes.end(), p);
            class_of_.at(p) = *found;
          }
        },
        j);
  }

  bool same(Picture& first, Picture& second) const {
    auto a = class_of_.find(&first);
    auto b = class_of_.find(&second);
    return a != class_of_.end() && b != class_of_.end() && a->second == b->second;
  }

private:
  // A picture of the same class stands for each class.
  std::unordered_map<Picture*, Picture*> class_of_;
};

using BlockEntry = std::pair<std::int64_t, Blocks>;

std::vector<BlockEntry> read_blocks(Cache& cache, const std::vector<std::int64_t>& ids) {
  std::vector<BlockEntry> entries;
  entries.reserve(ids.size());
  cache.get_multiple(
      ids, [&](std::int64_t id, Blocks blocks) { entries.emplace_back(id, std::move(blocks)); });
  return entries;
}

// The pairs of one task: every entry of `refs` with every one of `others`, or every two distinct
// entries of `refs` when there are no others.
std::vector<IdMatch> compare_blocks(const std::vector<BlockEntry>& refs,
                                    const std::vector<BlockEntry>* others, int threshold,
                                    const PictureInfoMap& picinfo) {
  // Each picture's information is looked up once, not once for each of its pairs.
  struct Entry {
    std::int64_t id;
    const Blocks* blocks;
    const PictureInfo* info;
  };
  const PictureInfo unknown;
  auto describe = [&](const std::vector<BlockEntry>& read) {
    std::vector<Entry> entries;
    entries.reserve(read.size());
    for (const auto& [id, blocks] : read) {
      auto it = picinfo.find(id);
      entries.push_back({id, &blocks, it == picinfo.end() ? &unknown : &it->second});
    }
    return entries;
  };
  const std::vector<Entry> first_side = describe(refs);
  const std::vector<Entry> second_side = others ? describe(*others) : std::vector<Entry>();
  const int limit = 100 - threshold;
  std::vector<IdMatch> kept;
  auto compare = [&](const Entry& first, const Entry& second) {
    if (first.info->is_ref && second.info->is_ref)
      return;
    if (first.info->dimensions != second.info->dimensions)
      return;
    int percentage = 0;
    try {
      percentage = 100 - avgdiff(*first.blocks, *second.blocks, limit, MIN_ITERATIONS);
    } catch (const DifferentBlockCountError&) {
    } catch (const NoBlocksError&) {
    }
    if (percentage >= threshold)
      kept.push_back({first.id, second.id, percentage});
  };
  if (others) {
    for (const Entry& first : first_side)
      for (const Entry& second : second_side)
        compare(first, second);
  } else {
    for (std::size_t i = 0; i < first_side.size(); ++i)
      for (std::size_t k = i + 1; k < first_side.size(); ++k)
        compare(first_side[i], first_side[k]);
  }
  return kept;
}

// The blocks of every chunk, read from the cache by the first worker whose task needs them and
// then shared by all: a chunk is in as many tasks as there are chunks, and reading it again for
// each was most of the comparison's work.
class ChunkBlocks {
public:
  explicit ChunkBlocks(const std::vector<std::vector<std::int64_t>>& chunks)
      : chunks_(chunks), read_(chunks.size()), blocks_(chunks.size()) {}

  const std::vector<BlockEntry>& get(std::size_t chunk, Cache& cache) {
    std::call_once(read_[chunk], [&] { blocks_[chunk] = read_blocks(cache, chunks_[chunk]); });
    return blocks_[chunk];
  }

private:
  const std::vector<std::vector<std::int64_t>>& chunks_;
  std::vector<std::once_flag> read_;
  std::vector<std::vector<BlockEntry>> blocks_;
};

std::string performed_text(std::size_t performed, std::size_t total) {
  return tscommon::fill_format(tscommon::tr("Performed %d/%d chunk matches"),
                               {std::to_string(performed), std::to_string(total)});
}

} // namespace

std::size_t results_queue_limit() {
  static const std::size_t limit = [] {
    const unsigned processors = std::thread::hardware_concurrency();
    if (processors == 0) {
      log::warning("Had problems to determine cpu count on launch.");
      return std::size_t{8};
    }
    return std::size_t{processors} + 1;
  }();
  return limit;
}

namespace detail {

std::size_t chunk_size(std::size_t count, std::size_t processors) {
  const std::size_t chunk_count =
      std::max(2 * std::max<std::size_t>(processors, 1), count / DEFAULT_CHUNK_SIZE);
  const std::size_t size = std::max(count / chunk_count + 1, MIN_CHUNK_SIZE);
  log::info("Creating %zu chunks with a chunk size of %zu for %zu pictures", chunk_count, size,
            count);
  return size;
}

} // namespace detail

std::vector<PicturePtr> prepare_pictures(const std::vector<PicturePtr>& pictures,
                                         const std::string& cache_path, bool with_dimensions,
                                         Job& j) {
  auto cache = get_cache(cache_path);
  auto prepared = prepare(*cache, pictures, with_dimensions, j);
  cache->close();
  return prepared;
}

std::vector<IdMatch> async_compare(const std::vector<std::int64_t>& ref_ids,
                                   const std::optional<std::vector<std::int64_t>>& other_ids,
                                   const std::string& cache_path, int threshold,
                                   const PictureInfoMap& picinfo) {
  auto cache = get_cache(cache_path, /*readonly=*/true);
  std::vector<IdMatch> kept = async_compare(ref_ids, other_ids, *cache, threshold, picinfo);
  cache->close();
  return kept;
}

std::vector<IdMatch> async_compare(const std::vector<std::int64_t>& ref_ids,
                                   const std::optional<std::vector<std::int64_t>>& other_ids,
                                   Cache& cache, int threshold, const PictureInfoMap& picinfo) {
  const std::vector<BlockEntry> refs = read_blocks(cache, ref_ids);
  if (!other_ids)
    return compare_blocks(refs, nullptr, threshold, picinfo);
  const std::vector<BlockEntry> others = read_blocks(cache, *other_ids);
  return compare_blocks(refs, &others, threshold, picinfo);
}

std::vector<PictureMatch> getmatches(const std::vector<PicturePtr>& pictures,
                                     const std::string& cache_path, int threshold,
                                     bool match_scaled, Job& j) {
  auto split = j.start_subjob(std::vector<int>{3, 7});
  std::optional<TemporaryFolder> temporary;
  std::string path = cache_path;
  std::unordered_map<std::int64_t, PicturePtr> by_id;
  std::vector<std::int64_t> ids;
  std::unique_ptr<Job> job;
  {
    auto cache = open_for_scan(path, temporary);
    std::vector<PicturePtr> prepared = prepare(*cache, pictures, !match_scaled, *split);
    job = split->start_subjob(std::vector<int>{9, 1}, tscommon::tr("Preparing for matching"));
    // A picture whose blocks could not be stored has no entry and is left out.
    std::vector<std::string> paths;
    paths.reserve(prepared.size());
    for (const PicturePtr& picture : prepared)
      paths.push_back(picture->path_text());
    const std::vector<std::optional<std::int64_t>> found = cache->get_ids(paths);
    for (std::size_t i = 0; i < prepared.size(); ++i) {
      if (found[i] && by_id.emplace(*found[i], prepared[i]).second)
        ids.push_back(*found[i]);
    }
    cache->close();
  }

  std::vector<IdMatch> collected;
  try {
    const std::size_t processors = tscommon::core_count();
    // Each worker's own read-only connection, opened at its first task and kept for the others:
    // a connection per task would read the store's pages anew for every one. Declared before the
    // pool, whose end waits for the workers, so that no worker outlives its connection.
    std::vector<std::unique_ptr<Cache>> connections(processors);
    // The information of every picture, made once and read by every task: a map of each task's
    // own would be made here and freed on the workers, a few hundred times over.
    PictureInfoMap info;
    info.reserve(by_id.size());
    for (const auto& [id, picture] : by_id)
      info.emplace(id,
                   PictureInfo{match_scaled ? std::nullopt : std::optional(picture->dimensions()),
                               picture->is_ref()});
    const auto chunks = get_chunks(ids, processors);
    ids = {};
    ChunkBlocks chunk_blocks(chunks);
    WorkerPool pool(processors);
    // Each chunk with every later one, then with itself.
    std::vector<std::pair<std::size_t, std::optional<std::size_t>>> tasks;
    for (std::size_t first = 0; first < chunks.size(); ++first) {
      for (std::size_t second = first + 1; second < chunks.size(); ++second)
        tasks.emplace_back(first, second);
      tasks.emplace_back(first, std::nullopt);
    }
    const std::size_t total = tasks.size();
    job->start_job(static_cast<int>(total), performed_text(0, total));

    std::deque<std::future<std::vector<IdMatch>>> pending;
    std::size_t performed = 0;
    // Takes the results of the finished tasks, in the order of submission, until no more than
    // `limit` tasks are pending; that bounds the results waiting in memory.
    auto collect = [&](std::size_t limit) {
      while (pending.size() > limit) {
        const std::size_t seen = pool.finished();
        const bool any_ready = std::any_of(pending.begin(), pending.end(), [](const auto& f) {
          return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
        if (!any_ready) {
          if (!pool.wait_for_finished(seen, CANCEL_CHECK_INTERVAL))
            job->check_if_cancelled();
          continue;
        }
        for (auto it = pending.begin(); it != pending.end();) {
          if (it->wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
          }
          std::vector<IdMatch> result = it->get();
          collected.insert(collected.end(), result.begin(), result.end());
          it = pending.erase(it);
          ++performed;
        }
      }
      job->set_progress(static_cast<int>(performed), performed_text(performed, total));
    };

    for (const auto& [first, second] : tasks) {
      auto task = std::make_shared<std::packaged_task<std::vector<IdMatch>(std::size_t)>>(
          [&connections, &info, &chunk_blocks, first, second, path, threshold](std::size_t worker) {
            std::unique_ptr<Cache>& cache = connections[worker];
            if (!cache)
              cache = get_cache(path, /*readonly=*/true);
            const std::vector<BlockEntry>& refs = chunk_blocks.get(first, *cache);
            return compare_blocks(refs, second ? &chunk_blocks.get(*second, *cache) : nullptr,
                                  threshold, info);
          });
      pending.push_back(task->get_future());
      pool.submit([task](std::size_t worker) { (*task)(worker); });
      collect(results_queue_limit());
    }
    collect(0);
  } catch (const std::bad_alloc&) {
    log::warning("Ran out of memory when scanning! We had %zu matches.", collected.size());
    collected.resize(collected.size() - (collected.size() + 2) / 3);
  }

  const EqualContents equal_contents(collected, by_id, *job);
  const std::size_t total = collected.size();
  auto verified_text = [total](std::size_t done) {
    return tscommon::fill_format(tscommon::tr("Verified %d/%d matches"),
                                 {std::to_string(done), std::to_string(total)});
  };
  job->start_job(static_cast<int>(total), verified_text(0));
  std::vector<PictureMatch> matches;
  std::size_t done = 0;
  while (!collected.empty()) {
    const IdMatch m = collected.back();
    collected.pop_back();
    // Verification keeps a large scan's memory low at its end.
    if (collected.size() < collected.capacity() / 4)
      collected.shrink_to_fit();
    const PicturePtr& first = by_id.at(m.first);
    const PicturePtr& second = by_id.at(m.second);
    int percentage = m.percentage;
    // Alike blocks are not equal bytes: 100 is kept for pictures whose contents are equal.
    if (percentage == 100 && !equal_contents.same(*first, *second))
      percentage = 99;
    if (percentage >= threshold) {
      // Read now so that they are there for display.
      first->dimensions();
      second->dimensions();
      matches.push_back({first, second, std::max(percentage, 0)});
    }
    if (++done % 10 == 0)
      job->set_progress(static_cast<int>(done), verified_text(done));
  }
  job->set_progress(static_cast<int>(total), verified_text(total));
  return matches;
}

} // namespace core::pe
