#include "core/files/digest_cache.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/file.h"
#include "core/matching/contents_matcher.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using core::DigestCache;
using core::FilePtr;
using testing_support::TempDir;
using tscommon::Path;

class DigestCacheTest : public testing::Test {
protected:
  // The files as a fresh walk would collect them.
  std::vector<FilePtr> collect(std::initializer_list<const char*> names) const {
    std::vector<FilePtr> files;
    for (const char* name : names)
      files.push_back(core::get_file(tree.path() / Path(name), {core::file_class()}));
    return files;
  }

  // Scans `names` by contents with the cache; answers the number of classes found.
  size_t scan(std::initializer_list<const char*> names) const {
    std::vector<FilePtr> files = collect(names);
    auto cache = DigestCache::open(cache_path());
    EXPECT_TRUE(cache);
    return core::get_contents_classes(files, tscommon::nulljob(), cache.get()).size();
  }

  Path cache_path() const { return scratch.path() / Path("digests.db"); }

  TempDir tree;
  TempDir scratch;
};

void set_mtime(const Path& path, const struct timespec& mtime) {
  struct timespec times[2] = {{0, UTIME_OMIT}, mtime};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.str().c_str(), times, 0), 0);
}

// What the kernel counts as read by this process.
std::int64_t bytes_read() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::int64_t value = -1;
  io >> key >> value;
  return value;
}

struct timespec mtime_of(const Path& path) {
  struct stat st {};
  ::stat(path.str().c_str(), &st);
  return st.st_mtim;
}

TEST_F(DigestCacheTest, AnUnchangedFileIsAnsweredFromTheCacheAndAChangedOneIsReadAgain) {
  const std::string bytes(40000, 'x');
  const Path a = tree.create_file("a", bytes, 1000);
  const Path b = tree.create_file("b", bytes, 1000);
  ASSERT_EQ(scan({"a", "b"}), 1U);

  {
    // Stored: the digests come back for the same stamp and kind only.
    auto cache = DigestCache::open(cache_path());
    ASSERT_TRUE(cache);
    const core::FileStamp stamp = *collect({"a"}).front()->stamp();
    auto known = cache->get(stamp, "File");
    ASSERT_TRUE(known.sample && known.whole);
    EXPECT_EQ(known.whole, core::File(a).sha256());
    EXPECT_FALSE(cache->get(stamp, "MusicFile").whole);
    core::FileStamp moved = stamp;
    moved.mtime_ns += 1;
    EXPECT_FALSE(cache->get(moved, "File").whole);
  }

  // A rescan reads the cache, not the files (80,000 bytes between them).
  const std::int64_t before = bytes_read();
  EXPECT_EQ(scan({"a", "b"}), 1U);
  EXPECT_LT(bytes_read() - before, 40000);

  // Rewritten with other bytes of the same size, its modification time put back to the very
  // nanosecond: only the change time tells, and the cache must not answer.
  const struct timespec old_mtime = mtime_of(b);
  tree.create_file("b", std::string(40000, 'y'));
  set_mtime(b, old_mtime);
  EXPECT_EQ(scan({"a", "b"}), 0U);

  // touch: same bytes, new time; read again, and equal again.
  tree.create_file("b", bytes);
  EXPECT_EQ(scan({"a", "b"}), 1U);
}

// A scan hands the cache what its walk collected: those files are answered from what the cache
// read as it opened, and each is still looked at before it is reported.
TEST_F(DigestCacheTest, TheWalkedFilesAreAnsweredFromMemoryAndStillChecked) {
  const std::string bytes(40000, 'x');
  for (const char* name : {"a", "b", "c"})
    tree.create_file(name, bytes, 1000);
  auto scan_walked = [&](const std::function<void()>& after_walk) {
    std::vector<FilePtr> files = collect({"a", "b", "c"});
    auto cache = DigestCache::open(cache_path(), files);
    EXPECT_TRUE(cache);
    after_walk();
    return core::get_contents_classes(files, tscommon::nulljob(), cache.get());
  };
  ASSERT_EQ(scan_walked([] {}).size(), 1U);

  const std::int64_t before = bytes_read();
  auto classes = scan_walked([] {});
  EXPECT_LT(bytes_read() - before, 40000);
  ASSERT_EQ(classes.size(), 1U);
  EXPECT_EQ(classes[0].size(), 3U);

  // Gone after the walk, its digests still in the cache: left out.
  classes = scan_walked([&] { (tree / "c").remove(); });
  ASSERT_EQ(classes.size(), 1U);
  EXPECT_EQ(classes[0].size(), 2U);
}

TEST_F(DigestCacheTest, ADamagedOrForeignCacheFileIsSetAsideAndTheScanGoesOn) {
  tree.create_file("a", "same");
  tree.create_file("b", "same");
  // A real cache cut short, and a file that was never a database.
  std::string real_cache;
  {
    auto cache = DigestCache::open(cache_path());
    ASSERT_TRUE(cache);
    for (int i = 0; i < 200; ++i) {
      core::FileStamp stamp;
      stamp.inode = static_cast<ino_t>(i);
      cache->put(stamp, "File", tree.path() / Path("a"), {core::empty_digest(), std::nullopt});
    }
  }
  const struct {
    const char* name;
    std::function<void()> spoil;
  } cases[] = {
      {"truncated", [&] { ASSERT_EQ(::truncate(cache_path().str().c_str(), 50), 0); }},
      {"not SQLite", [&] { std::ofstream(cache_path().str()) << std::string(5000, 'z'); }},
  };
  for (const auto& c : cases) {
    c.spoil();
    testing_support::LogCapture log;
    EXPECT_FALSE(DigestCache::open(cache_path())) << c.name;
    EXPECT_TRUE(log.has("digest cache")) << c.name;
    EXPECT_TRUE(Path(cache_path().str() + ".damaged").exists()) << c.name;
    // The next scan starts a fresh cache, which serves.
    EXPECT_TRUE(DigestCache::open(cache_path())) << c.name;
  }
}

// A scan reads the cache while its walk runs and purges it afterwards: another scan may hold the
// file by then. The scan goes on without the cache, and the file is left as it is.
TEST_F(DigestCacheTest, ACacheLockedBetweenItsReadingAndItsPurgeIsLeftAloneAndUnused) {
  tree.create_file("a", "same");
  tree.create_file("b", "same");
  ASSERT_EQ(scan({"a", "b"}), 1u);
  const core::FileStamp a = *collect({"a"}).front()->stamp();

  auto cache = DigestCache::load(cache_path());
  ASSERT_TRUE(cache);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(cache_path().str().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    testing_support::LogCapture log;
    EXPECT_FALSE(cache->purge(collect({"a", "b"})));
    EXPECT_TRUE(log.has("cannot be used"));
  }
  EXPECT_FALSE(cache->get(a, "File").sample);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  cache.reset();

  EXPECT_FALSE(Path(cache_path().str() + ".damaged").exists());
  auto reopened = DigestCache::open(cache_path(), collect({"a", "b"}));
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(reopened->get(a, "File").sample);
}

TEST_F(DigestCacheTest, EntriesOfFilesThatAreGoneArePurgedWhenTheCacheOpens) {
  tree.create_file("a", "same");
  tree.create_file("b", "same");
  tree.create_file("c", "same");
  scan({"a", "b", "c"});
  const core::FileStamp gone = *collect({"c"}).front()->stamp();
  const core::FileStamp kept = *collect({"a"}).front()->stamp();
  (tree.path() / Path("c")).remove();
  auto cache = DigestCache::open(cache_path());
  ASSERT_TRUE(cache);
  EXPECT_FALSE(cache->get(gone, "File").sample);
  EXPECT_TRUE(cache->get(kept, "File").sample);
}

TEST_F(DigestCacheTest, ThePurgeJudgesTheWalkedFoldersByTheWalkAndOthersByTheirPaths) {
  for (const char* name :
       {"walked/a", "walked/b", "walked/excluded", "walked/moved", "other/c", "other/d"})
    tree.create_file(name, "same");
  scan({"walked/a", "walked/b", "walked/excluded", "walked/moved", "other/c", "other/d"});
  auto stamp_of = [&](const char* name) { return *collect({name}).front()->stamp(); };
  const core::FileStamp a = stamp_of("walked/a"), b = stamp_of("walked/b"),
                        excluded = stamp_of("walked/excluded"), moved = stamp_of("walked/moved"),
                        c = stamp_of("other/c"), d = stamp_of("other/d");
  // b is removed from the walked folder, d from the other one; "moved" now lives elsewhere under
  // a new name, where the walk finds it.
  (tree.path() / Path("walked/b")).remove();
  (tree.path() / Path("other/d")).remove();
  tree.create_folder("elsewhere");
  (tree.path() / Path("walked/moved")).rename(tree.path() / Path("elsewhere/moved"));

  auto cache = DigestCache::open(cache_path(), collect({"walked/a", "elsewhere/moved"}));
  ASSERT_TRUE(cache);
  const struct {
    const char* name;
    core::FileStamp stamp;
    bool kept;
  } cases[] = {
      {"walked and seen", a, true},
      {"gone from a walked folder", b, false},
      // Its folder was listed and the file left out (by an exclusion): not queried, and dropped.
      {"in a walked folder, not seen", excluded, false},
      {"seen by the walk at another path", moved, true},
      {"outside the walk, still there", c, true},
      {"outside the walk, gone", d, false},
  };
  for (const auto& entry : cases)
    EXPECT_EQ(cache->get(entry.stamp, "File").sample.has_value(), entry.kept) << entry.name;
}

} // namespace
