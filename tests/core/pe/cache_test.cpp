/*
 * Checks the cache that keeps the blocks of pictures by path and by number, in its SQLite and its
 * shelve form. The PictureCache tests run once for each store through get_cache, so whatever they
 * require is a rule that both must keep; the tests after them cover what is particular to one
 * store. A writer is usually closed by the end of its scope before the file is opened again, which
 * shows what really reached the file. Damaged files, locks and failed writes are set up from
 * outside, through the file system or the SQLite C API.
 */
#include "core/pe/cache.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>

#include "core/pe/shelve_cache.h"
#include "core/pe/sqlite_cache.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using core::pe::Blocks;
using core::pe::Cache;
using core::pe::CacheKeyError;
using core::pe::CacheValueError;
using core::pe::Color;
using testing_support::LogCapture;
using testing_support::TempDir;

// Every list has 225 different blocks, and lists of different seeds differ in every block, so
// mixed-up entries or a changed order would show. The sum seed + i wraps at 256: 49 + 224 becomes
// 17.
Blocks blocks_of(int seed) {
  Blocks blocks;
  for (int i = 0; i < 225; ++i)
    blocks.push_back({static_cast<std::uint8_t>(seed), static_cast<std::uint8_t>(i),
                      static_cast<std::uint8_t>(seed + i)});
  return blocks;
}

// Collects what get_multiple hands to its callback. Keyed by id, so the order of the calls does
// not matter, and an id without a call is simply missing from the map.
std::map<std::int64_t, Blocks> read_all(Cache& cache, const std::vector<std::int64_t>& ids) {
  std::map<std::int64_t, Blocks> got;
  cache.get_multiple(ids, [&](std::int64_t id, Blocks blocks) { got[id] = std::move(blocks); });
  return got;
}

void set_mtime(const std::string& path, std::int64_t seconds, long nanoseconds = 0) {
  // Access time first, then modification time; both are set to the same moment.
  const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Both stores, through get_cache, by the ending of the file's name.
class PictureCache : public ::testing::TestWithParam<const char*> {
protected:
  // The parameter is the file's name, and its ending decides which store get_cache opens.
  std::string cache_path() const { return (dir / GetParam()).str(); }
  std::unique_ptr<Cache> open(bool readonly = false) const {
    return core::pe::get_cache(cache_path(), readonly);
  }
  // Gives the file a fixed modification time, so that a test decides which files count as newer
  // than their entries.
  std::string picture(const char* name, std::int64_t mtime = 1'600'000'000) const {
    return dir.create_file(name, "pixels", static_cast<double>(mtime)).str();
  }

  TempDir dir;
};

TEST_P(PictureCache, KeepsBlocksByPathAndIdAcrossOpens) {
  const std::string a = picture("a.jpg"), b = picture("b.jpg");
  std::int64_t id_a = 0, id_b = 0;
  {
    auto cache = open();
    cache->set(a, blocks_of(1));
    cache->set(b, blocks_of(2));
    id_a = cache->get_id(a);
    id_b = cache->get_id(b);
    EXPECT_NE(id_a, id_b);
    // Writing a path again replaces its blocks only. A new id here would leave ids that were
    // handed out earlier pointing at nothing.
    cache->set(a, blocks_of(3));
    EXPECT_EQ(cache->get_id(a), id_a) << "an entry keeps its id when written again";
    cache->close();
    // Closing twice is allowed, and the destructor still runs after that.
    cache->close();
  }
  auto cache = open();
  EXPECT_TRUE(cache->contains(a));
  // A path must match as a whole; a known one with something added is another path.
  EXPECT_FALSE(cache->contains(a + "x"));
  EXPECT_EQ(cache->get(a), blocks_of(3));
  EXPECT_EQ(cache->get(id_b), blocks_of(2));
  EXPECT_EQ(cache->count(), 2);
  std::vector<std::string> paths;
  cache->for_each_path([&](const std::string& p) { paths.push_back(p); });
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{a, b}));
  // Ids without an entry are left out.
  const auto got = read_all(*cache, {id_a, 999'999, id_b});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got.at(id_a), blocks_of(3));
  EXPECT_EQ(got.at(id_b), blocks_of(2));
  EXPECT_TRUE(read_all(*cache, {}).empty());
}

TEST_P(PictureCache, LooksUpTheIdsOfManyPathsAtOnce) {
  const std::string a = picture("a.jpg"), b = picture("b.jpg"), c = picture("c.jpg");
  auto cache = open();
  cache->set(b, blocks_of(2));
  cache->set(a, blocks_of(1));
  // Neither in the order of writing nor free of repeats, with one path that has no entry. The
  // result must have one place per path asked for, in the same order, so a caller can pair the two
  // lists by position.
  const std::vector<std::string> paths = {a, c, b, a};
  const std::vector<std::optional<std::int64_t>> expected = {cache->get_id(a), std::nullopt,
                                                             cache->get_id(b), cache->get_id(a)};
  EXPECT_EQ(cache->get_ids(paths), expected);
  EXPECT_TRUE(cache->get_ids({}).empty());
}

TEST_P(PictureCache, ReportsMissingEntriesWithTheirErrors) {
  auto cache = open();
  const std::string path = picture("a.jpg");
  // Caught by hand rather than with EXPECT_THROW because the message matters as well: it is the
  // path itself.
  try {
    cache->get_id(path);
    ADD_FAILURE() << "no error";
  } catch (const CacheValueError& e) {
    EXPECT_EQ(e.what(), path);
  }
  EXPECT_THROW(cache->get(path), CacheKeyError);
  // The type is spelled out to choose the lookup by id.
  EXPECT_THROW(cache->get(std::int64_t{42}), CacheKeyError);
  EXPECT_THROW(cache->remove(path), CacheKeyError);
  cache->set(path, blocks_of(1));
  cache->remove(path);
  EXPECT_FALSE(cache->contains(path));
  EXPECT_EQ(cache->count(), 0);
}

TEST_P(PictureCache, PurgesEntriesWhoseFilesAreGoneOrNewer) {
  const std::string kept = picture("kept.jpg", 1'600'000'000);
  const std::string older = picture("older.jpg", 1'600'000'000);
  const std::string fraction = picture("fraction.jpg", 1'600'000'000);
  const std::string touched = picture("touched.jpg", 1'600'000'000);
  const std::string removed = picture("removed.jpg", 1'600'000'000);
  const std::string never = (dir / "never.jpg").str();
  auto cache = open();
  // Each entry is stamped with the time its file has now, so the files may only be changed after
  // this loop.
  for (const auto& p : {kept, older, fraction, touched, removed, never})
    cache->set(p, blocks_of(1));
  // An older file keeps its entry; only a newer one makes it outdated.
  set_mtime(older, 1'500'000'000);
  // Times count in whole seconds, so a file 0.9 seconds newer still passes as unchanged, while one
  // full second, as for touched, does not.
  set_mtime(fraction, 1'600'000'000, 900'000'000);
  set_mtime(touched, 1'600'000'001);
  std::filesystem::remove(removed);
  cache->purge_outdated();
  std::vector<std::string> left;
  cache->for_each_path([&](const std::string& p) { left.push_back(p); });
  std::sort(left.begin(), left.end());
  // The entry written for a missing file had mtime 0 and goes too.
  EXPECT_EQ(left, (std::vector<std::string>{fraction, kept, older}));
}

TEST_P(PictureCache, FiltersAndClears) {
  auto cache = open();
  const std::string a = picture("a.jpg"), b = picture("b.png");
  cache->set(a, blocks_of(1));
  cache->set(b, blocks_of(2));
  // The function answers which paths to keep, not which to remove.
  cache->filter([](const std::string& path) { return path.ends_with(".jpg"); });
  EXPECT_TRUE(cache->contains(a));
  EXPECT_FALSE(cache->contains(b));
  cache->clear();
  EXPECT_EQ(cache->count(), 0);
  cache->set(b, blocks_of(2));
  EXPECT_EQ(cache->get(b), blocks_of(2)) << "a cleared cache works";
}

// Worker threads read at the same time, each through its own read-only open.
TEST_P(PictureCache, ServesSeveralReadOnlyReadersAtOnce) {
  std::vector<std::int64_t> ids;
  {
    // Closed before the threads start, so the readers never meet a writer.
    auto cache = open();
    for (int i = 0; i < 50; ++i) {
      const std::string p = picture(("p" + std::to_string(i) + ".jpg").c_str());
      cache->set(p, blocks_of(i));
      ids.push_back(cache->get_id(p));
    }
  }
  // One place per thread, created before any thread starts: no two threads write the same element
  // and the vector never moves, so no lock is needed.
  std::vector<std::size_t> counts(4);
  std::vector<std::thread> readers;
  for (std::size_t t = 0; t < counts.size(); ++t) {
    // The index is captured by value, since the loop changes it while the threads run.
    readers.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        auto cache = open(/*readonly=*/true);
        const auto got = read_all(*cache, ids);
        counts[t] += got.size();
        // A round with missing entries ends the thread, and its total stays below 20 * 50 = 1000.
        // The check itself is made by the main thread after joining.
        if (got.size() != ids.size() || got.at(ids[7]) != blocks_of(7))
          return;
      }
    });
  }
  for (auto& r : readers)
    r.join();
  for (std::size_t count : counts)
    EXPECT_EQ(count, 20 * ids.size());
}

TEST_P(PictureCache, ReplacesAFileOfGarbageWithAnEmptyWorkingCache) {
  // One text is shorter than the 100 bytes of an SQLite file header, the other far longer.
  const std::string texts[] = {"this is not a database\n", std::string(10000, '\x5A')};
  for (const std::string& garbage : texts) {
    dir.create_file(GetParam(), garbage);
    // Must exist before the cache is opened, since the message comes from opening it.
    LogCapture log;
    auto cache = open();
    EXPECT_TRUE(log.has("Could not create picture cache because of an error"));
    EXPECT_EQ(cache->count(), 0);
    const std::string p = picture("a.jpg");
    cache->set(p, blocks_of(1));
    EXPECT_EQ(cache->get(p), blocks_of(1));
  }
}

// A file cut short after many entries were written: opening it for writing either rebuilds it or
// keeps what is sound; either way the cache works and nothing is raised.
TEST_P(PictureCache, SurvivesAFileCutShort) {
  // Divisors of the file size: a half and a third remain. 0 stands for a fixed length of 100 bytes
  // and is never divided by.
  for (int part : {2, 3, 0}) {
    SCOPED_TRACE(part);
    // Each round needs a complete new file. In the first round there is none yet, which
    // std::filesystem::remove accepts.
    std::filesystem::remove(cache_path());
    {
      auto cache = open();
      for (int i = 0; i < 100; ++i)
        cache->set(picture(("p" + std::to_string(i) + ".jpg").c_str()), blocks_of(i));
    }
    const auto size = std::filesystem::file_size(cache_path());
    std::filesystem::resize_file(cache_path(), part ? size / static_cast<unsigned>(part) : 100);
    LogCapture log;
    std::unique_ptr<Cache> cache;
    // The pointer is declared beforehand because a variable declared inside the macro's statement
    // would be gone after it.
    ASSERT_NO_THROW(cache = open());
    EXPECT_TRUE(log.has("Could not create picture cache because of an error"));
    ASSERT_NO_THROW(cache->purge_outdated());
    const std::string p = picture("new.jpg");
    cache->set(p, blocks_of(9));
    EXPECT_EQ(cache->get(p), blocks_of(9));
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, PictureCache, ::testing::Values("cache.db", "cache.shelve"),
                         [](const auto& store) {
                           // GoogleTest allows only letters, digits and underscores in test names,
                           // so the file name with its dot cannot be used as it is.
                           return std::string(store.param).ends_with("shelve") ? "Shelve"
                                                                               : "Sqlite";
                         });

// SQLite through its own C API, to set up what the cache must cope with.
void sql(const std::string& path, const char* statement) {
  // Opens the file, creating it if needed, for one statement or several separated by semicolons.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // sqlite3_exec allocates the message, so it must go back through sqlite3_free, which accepts
  // null when there was no error.
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, &error), SQLITE_OK) << error;
  sqlite3_free(error);
  sqlite3_close(db);
}

TEST(SqlitePictureCache, RecreatesATableOfAnotherLayoutEmpty) {
  TempDir dir;
  const std::string path = (dir / "cache.db").str();
  // The table has the right name but no column for blocks, so its row is of no use and must not be
  // counted.
  sql(path, "create table pictures(path TEXT, mtime INTEGER); insert into pictures values('a', 1)");
  core::pe::SqliteCache cache(path);
  EXPECT_EQ(cache.count(), 0);
  const std::string p = dir.create_file("a.jpg", "x").str();
  cache.set(p, blocks_of(1));
  EXPECT_EQ(cache.get(p), blocks_of(1));
}

TEST(SqlitePictureCache, IsInMemoryWithoutAFile) {
  // Entries can be written for files that do not exist.
  core::pe::SqliteCache cache;
  cache.set("/nowhere/a.jpg", blocks_of(1));
  EXPECT_EQ(cache.get("/nowhere/a.jpg"), blocks_of(1));
  cache.clear();
  EXPECT_EQ(cache.count(), 0);
}

// Quotes and SQL in a path are data, never SQL.
TEST(SqlitePictureCache, StoresPathsThatLookLikeSql) {
  TempDir dir;
  core::pe::SqliteCache cache((dir / "cache.db").str());
  // The quote and the bracket would close a value list if the path were pasted into the statement,
  // and the rest would then drop the table.
  const std::string path = "/x/'); drop table pictures; --.jpg";
  cache.set(path, blocks_of(1));
  EXPECT_TRUE(cache.contains(path));
  EXPECT_EQ(cache.get(cache.get_id(path)), blocks_of(1));
}

// A lock that another connection gives up within the busy time-out costs nothing: the cache
// keeps its entries.
TEST(SqlitePictureCache, WaitsForABriefLock) {
  TempDir dir;
  const std::string path = (dir / "cache.db").str();
  const std::string p = dir.create_file("a.jpg", "x").str();
  // The temporary cache is destroyed at the end of this statement, so it holds no connection when
  // the lock is taken.
  core::pe::SqliteCache(path).set(p, blocks_of(1));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // Taken before the cache is constructed, so that opening it is what has to wait.
  ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "commit", nullptr, nullptr, nullptr);
  });
  core::pe::SqliteCache cache(path);
  // The thread still uses the connection, so it must have ended before the connection is closed.
  release.join();
  sqlite3_close(other);
  EXPECT_EQ(cache.get(p), blocks_of(1));
}

// A write that fails (here: the database stays locked beyond the busy time-out) is logged and
// lost; the picture then has no entry.
TEST(SqlitePictureCache, LogsAndLosesAWriteThatFails) {
  TempDir dir;
  const std::string path = (dir / "cache.db").str();
  core::pe::SqliteCache cache(path);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // Takes the write lock after the cache has opened without trouble, so only the write below meets
  // it. That write waits for the whole busy time-out before it gives up.
  ASSERT_EQ(sqlite3_exec(other, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
  LogCapture log;
  const std::string p = dir.create_file("a.jpg", "x").str();
  EXPECT_NO_THROW(cache.set(p, blocks_of(1)));
  // Released before the lookup, so that the error below means a missing entry and not a lock.
  sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(log.has("Picture cache could not set value for key '" + p + "'"));
  EXPECT_THROW(cache.get_id(p), CacheValueError);
}

TEST(ShelvePictureCache, NumbersEntriesFromTwoAndGoesOnAfterReopening) {
  TempDir dir;
  const std::string path = (dir / "cache.shelve").str();
  const std::string a = dir.create_file("a.jpg", "x").str();
  const std::string b = dir.create_file("b.jpg", "x").str();
  const std::string c = dir.create_file("c.jpg", "x").str();
  {
    core::pe::ShelveCache cache(path);
    cache.set(a, blocks_of(1));
    cache.set(b, blocks_of(2));
    EXPECT_EQ(cache.get_id(a), 2);
    EXPECT_EQ(cache.get_id(b), 3);
  }
  core::pe::ShelveCache cache(path);
  cache.set(c, blocks_of(3));
  // Numbering that started over would give this entry the id that a already has.
  EXPECT_EQ(cache.get_id(c), 4);
}

TEST(ShelvePictureCache, ReadOnlyOpensNeverCreateOrWrite) {
  TempDir dir;
  const std::string path = (dir / "cache.shelve").str();
  // Opening for reading has nothing to read here, so it fails, and it must not leave a new file
  // behind.
  EXPECT_THROW(core::pe::ShelveCache(path, /*readonly=*/true), core::pe::ShelveError);
  EXPECT_FALSE(std::filesystem::exists(path));
  // Creates an empty store for the reader to open.
  core::pe::ShelveCache(path).close();
  core::pe::ShelveCache reader(path, /*readonly=*/true);
  LogCapture log;
  // A write on a reader is logged and dropped like any failed write; it does not throw.
  reader.set("/x/a.jpg", blocks_of(1));
  EXPECT_TRUE(log.has("Picture cache could not set value for key '/x/a.jpg'"));
  EXPECT_FALSE(reader.contains("/x/a.jpg"));
}

TEST(ShelvePictureCache, WithoutAPathLivesInATemporaryFolderUntilClosed) {
  core::pe::ShelveCache cache;
  cache.set("/x/a.jpg", blocks_of(1));
  EXPECT_EQ(cache.get("/x/a.jpg"), blocks_of(1));
  std::string folder;
  // Looks for the folder by the beginning of its name and the tmpdb entry inside. This has to
  // happen while the cache is open, because closing removes the folder.
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
    if (entry.path().filename().string().starts_with("fennikin-shelve-") &&
        std::filesystem::exists(entry.path() / "tmpdb"))
      folder = entry.path().string();
  ASSERT_FALSE(folder.empty());
  cache.close();
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// A writer is alone with the store; a second writer waits for it within the time-out.
TEST(ShelvePictureCache, ASecondWriterWaitsForTheFirst) {
  TempDir dir;
  const std::string path = (dir / "cache.shelve").str();
  // Held by pointer and closed from the thread, while this thread is blocked in the constructor of
  // the second cache and does not touch it.
  auto first = std::make_unique<core::pe::ShelveCache>(path);
  first->set("/x/a.jpg", blocks_of(1));
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    first->close();
  });
  core::pe::ShelveCache second(path);
  release.join();
  // The second writer sees what the first one wrote, so it waited for the store and did not
  // replace it.
  EXPECT_EQ(second.get("/x/a.jpg"), blocks_of(1));
}

} // namespace
