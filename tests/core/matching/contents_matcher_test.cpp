#include "core/matching/contents_matcher.h"

#include "core/files/file.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "tscommon/path.h"

namespace {

using core::FilePtr;
using core::Match;

struct Spec {
  const char* name;
  std::string contents;
  bool is_ref = false;
};

class ContentsMatcherTest : public testing::Test {
protected:
  std::vector<FilePtr> make(const std::vector<Spec>& specs) { return make_in(dir_, specs); }

  static std::vector<FilePtr> make_in(const testing_support::TempDir& dir,
                                      const std::vector<Spec>& specs) {
    std::vector<FilePtr> files;
    for (const Spec& s : specs) {
      auto f = std::make_shared<core::File>(dir.create_file(s.name, s.contents));
      f->is_ref = s.is_ref;
      files.push_back(f);
    }
    return files;
  }

  // "a-b c-d": the matches in order, by file name.
  static std::string describe(const std::vector<Match>& matches) {
    std::string out;
    for (const Match& m : matches) {
      if (!out.empty())
        out += ' ';
      out += std::string(m.first->name()) + "-" + std::string(m.second->name());
      EXPECT_EQ(m.percentage, 100);
    }
    return out;
  }

  testing_support::TempDir dir_;
};

std::string sized(size_t size, char fill, size_t changed_at = std::string::npos) {
  std::string s(size, fill);
  if (changed_at != std::string::npos)
    s[changed_at] = static_cast<char>(fill + 1);
  return s;
}

TEST_F(ContentsMatcherTest, Cases) {
  struct Case {
    const char* name;
    std::vector<Spec> files;
    const char* matches;
  } cases[] = {
      {"equal contents match, other contents of the same size do not",
       {{"a", "hello"}, {"b", "world"}, {"c", "hello"}},
       "a-c"},
      {"two empty files never match", {{"a", ""}, {"b", ""}}, ""},
      {"two files of one equal byte match", {{"a", "x"}, {"b", "x"}}, "a-b"},
      {"equal files of different sizes are not compared", {{"a", "abc"}, {"b", "abcd"}}, ""},
      {"two reference-folder files only match the third",
       {{"r1", "same", true}, {"r2", "same", true}, {"n", "same"}},
       "r1-n r2-n"},
      {"every pair of a clique, in file order",
       {{"a", "xy"}, {"b", "xy"}, {"c", "xy"}},
       "a-b a-c b-c"},
      {"buckets come in the order their size first appears",
       {{"x", "hello"}, {"a", "abc"}, {"y", "hello"}, {"b", "abc"}},
       "x-y a-b"},
      {"equal samples, contents differing after them",
       {{"a", sized(40000, 'a', 39999)}, {"b", sized(40000, 'a')}},
       ""},
      {"equal samples, contents differing before them",
       {{"a", sized(40000, 'a', 100)}, {"b", sized(40000, 'a')}, {"c", sized(40000, 'a')}},
       "b-c"},
      {"short files have equal empty samples and are told apart by their contents",
       {{"a", "1234567890"}, {"b", "1234567899"}, {"c", "1234567890"}},
       "a-c"},
  };
  for (const Case& c : cases) {
    testing_support::TempDir dir;
    EXPECT_EQ(describe(core::getmatches_by_contents(make_in(dir, c.files))), c.matches) << c.name;
  }
}

TEST_F(ContentsMatcherTest, FilesWhoseContentsCannotBeReadNeverMatch) {
  // Gone after the walk read their size: the digests fail, and two failures are not equal.
  auto gone = [&](const char* name) {
    auto f = std::make_shared<core::File>(dir_ / name);
    f->set_stat(5, 0);
    return f;
  };
  auto readable = make({{"real", "hello"}});
  std::vector<FilePtr> files = {gone("x"), gone("y"), readable[0]};
  EXPECT_EQ(describe(core::getmatches_by_contents(files)), "");
}

TEST_F(ContentsMatcherTest, ReportsOneUnitPerBucketWithTheMatchCount) {
  auto files = make({{"a", "one"},
                     {"b", "one"},
                     {"single", "sixsix"},
                     {"c", "three"},
                     {"d", "three"},
                     {"e", "three"}});
  std::vector<std::pair<int, std::string>> reports;
  tscommon::Job job(1, [&](int progress, std::string_view desc) {
    if (!desc.empty()) // cancellation checks before whole-file digests say nothing
      reports.emplace_back(progress, desc);
    return true;
  });
  core::getmatches_by_contents(files, job);
  std::vector<std::pair<int, std::string>> expected = {
      {0, "0 matches found"}, {50, "1 matches found"}, {100, "4 matches found"}};
  EXPECT_EQ(reports, expected);
}

TEST_F(ContentsMatcherTest, CancellingLeavesNoResult) {
  auto files = make({{"a", "one"}, {"b", "one"}, {"c", "three"}, {"d", "three"}});
  int reports = 0;
  tscommon::Job job(1, [&](int, std::string_view) { return ++reports < 2; });
  EXPECT_THROW(core::getmatches_by_contents(files, job), tscommon::JobCancelled);
}

// What the kernel counts as read by this process (rchar), and the size of the read that fetched
// the count, which the count itself does not include yet.
struct ReadCount {
  std::int64_t rchar = -1;
  std::int64_t own = 0;
};

ReadCount read_count() {
  ReadCount count;
  int fd = ::open("/proc/self/io", O_RDONLY);
  if (fd < 0)
    return count;
  char buffer[1024];
  ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  if (n <= 0)
    return count;
  buffer[n] = '\0';
  long long rchar;
  if (std::sscanf(buffer, "rchar: %lld", &rchar) == 1) {
    count.rchar = rchar;
    count.own = n;
  }
  return count;
}

// Bytes read by `action`, as the kernel counted them.
template <class Action> std::int64_t bytes_read_by(Action&& action) {
  const ReadCount before = read_count();
  action();
  const ReadCount after = read_count();
  return after.rchar - before.rchar - before.own;
}

TEST_F(ContentsMatcherTest, FilesDifferingInTheSampleAreReadOnlyThere) {
  if (read_count().rchar < 0)
    GTEST_SKIP() << "no per-process read count on this system";
  constexpr size_t size = 10 * 1024 * 1024;
  auto differ_in_sample = make({{"a", sized(size, 'a', 20000)}, {"b", sized(size, 'a')}});
  auto differ_at_end = make({{"c", sized(size, 'a', size - 1)}, {"d", sized(size, 'a')}});

  // The first scan of a process also reads the digest library's configuration and the number of
  // cores; that is not reading the files.
  core::getmatches_by_contents(make({{"warm-up/a", "xy"}, {"warm-up/b", "xy"}}));
  std::vector<Match> matches;
  const auto sample_bytes =
      bytes_read_by([&] { matches = core::getmatches_by_contents(differ_in_sample); });
  EXPECT_TRUE(matches.empty());
  EXPECT_LE(sample_bytes, 32 * 1024);

  // The same measure sees whole files read once the samples are equal.
  const auto whole_bytes =
      bytes_read_by([&] { matches = core::getmatches_by_contents(differ_at_end); });
  EXPECT_TRUE(matches.empty());
  EXPECT_GE(whole_bytes, static_cast<std::int64_t>(2 * size));
}

std::string from_hex(std::string_view hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return bytes;
}

std::string md5_of(const std::string& bytes) {
  unsigned char digest[16];
  EVP_Digest(bytes.data(), bytes.size(), digest, nullptr, EVP_md5(), nullptr);
  return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

TEST_F(ContentsMatcherTest, FilesWithEqualMd5DigestsButDifferentBytesDoNotMatch) {
  // A published pair of 128-byte blocks with one MD5 digest.
  const std::string first =
      from_hex("d131dd02c5e6eec4693d9a0698aff95c2fcab58712467eab4004583eb8fb7f89"
               "55ad340609f4b30283e488832571415a085125e8f7cdc99fd91dbdf280373c5b"
               "d8823e3156348f5bae6dacd436c919c6dd53e2b487da03fd02396306d248cda0"
               "e99f33420f577ee8ce54b67080a80d1ec69821bcb6a8839396f9652b6ff72a70");
  const std::string second =
      from_hex("d131dd02c5e6eec4693d9a0698aff95c2fcab50712467eab4004583eb8fb7f89"
               "55ad340609f4b30283e4888325f1415a085125e8f7cdc99fd91dbd7280373c5b"
               "d8823e3156348f5bae6dacd436c919c6dd53e23487da03fd02396306d248cda0"
               "e99f33420f577ee8ce54b67080280d1ec69821bcb6a8839396f965ab6ff72a70");
  ASSERT_NE(first, second);
  ASSERT_EQ(md5_of(first), md5_of(second));
  EXPECT_EQ(describe(core::getmatches_by_contents(
                make({{"first", first}, {"second", second}, {"copy", first}}))),
            "first-copy");
}

TEST_F(ContentsMatcherTest, ASampleWhollyPastTheEndIsKnownWithoutOpeningTheFile) {
  // The file is not there: any opening would fail and leave the sample unread.
  core::File file(dir_ / "not-there");
  file.set_stat(10, 0);
  EXPECT_EQ(file.sha256partial(), core::empty_digest());
  // Past the sample's offset, the file is read.
  core::File longer(dir_ / "not-there");
  longer.set_stat(20000, 0);
  EXPECT_EQ(longer.sha256partial(), std::nullopt);
}

// A file as the walk saw it: its status taken when it was collected.
FilePtr collected(const tscommon::Path& path) {
  return core::get_file(path, {core::file_class()});
}

TEST_F(ContentsMatcherTest, AFileThatChangedSinceItWasCollectedIsLeftOutWithAWarning) {
  std::vector<FilePtr> files;
  for (const char* name : {"a", "b", "c", "d"})
    files.push_back(collected(dir_.create_file(name, "same bytes", /*mtime=*/1000)));
  // Rewritten after collection: with the same bytes at a later time, and cut short.
  dir_.create_file("c", "same bytes", /*mtime=*/2000);
  ASSERT_EQ(::truncate((dir_ / "d").str().c_str(), 3), 0);
  testing_support::LogCapture log;
  EXPECT_EQ(describe(core::getmatches_by_contents(files)), "a-b");
  EXPECT_TRUE(log.has("changed while it was compared"));

  // Unchanged files still match.
  std::vector<FilePtr> again;
  for (const char* name : {"c", "d"})
    again.push_back(collected(dir_.create_file(name, "same bytes", /*mtime=*/3000)));
  EXPECT_EQ(describe(core::getmatches_by_contents(again)), "c-d");
}

TEST_F(ContentsMatcherTest, CancellingStopsALongReadBetweenChunks) {
  if (read_count().rchar < 0)
    GTEST_SKIP() << "no per-process read count on this system";
  // Two sparse files of equal size and equal samples: their whole contents must be read, and that
  // takes many seconds unless cancellation stops the reads.
  constexpr std::int64_t size = std::int64_t{32} << 30;
  std::vector<FilePtr> files;
  for (const char* name : {"big1", "big2"}) {
    tscommon::Path path = dir_.create_file(name);
    ASSERT_EQ(::truncate(path.str().c_str(), size), 0);
    files.push_back(collected(path));
  }
  const ReadCount start = read_count();
  // Cancels once the reads are well under way.
  tscommon::Job job(1, [&](int, std::string_view) {
    return read_count().rchar - start.rchar < (std::int64_t{64} << 20);
  });
  const auto bytes = bytes_read_by(
      [&] { EXPECT_THROW(core::getmatches_by_contents(files, job), tscommon::JobCancelled); });
  EXPECT_LT(bytes, size / 2);
}

// The folder classes of a folder scan over the top folders of `root`, as "a=b" per class.
std::string folder_classes(const tscommon::Path& root, const std::vector<std::string>& names) {
  std::vector<FilePtr> folders;
  for (const std::string& name : names)
    folders.push_back(std::make_shared<core::Folder>(root / tscommon::Path(name)));
  std::string out;
  for (const core::ContentsClass& members : core::get_contents_classes(folders)) {
    if (!out.empty())
      out += ' ';
    for (const FilePtr& member : members)
      out += std::string(member->name()) + (&member == &members.back() ? "" : "=");
  }
  return out;
}

// Runs `step` in each folder of a chain of sub-folders `depth` deep below `fd`, deepest first,
// each named `name`, without ever naming the whole path.
void in_chain(int fd, const std::string& name, int depth, const std::function<void(int)>& step) {
  if (depth == 0) {
    step(fd);
    return;
  }
  ::mkdirat(fd, name.c_str(), 0755);
  const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(sub, 0);
  in_chain(sub, name, depth - 1, step);
  ::close(sub);
  step(fd);
}

TEST(ContentsMatcherFolders, AFolderHoldingAnEntryThatCouldNotBeReadMatchesNothing) {
  // Six folders of the same two files; in two of them one file may not be read, in two others
  // it lies below a path longer than the system takes. Only the two clean ones match.
  testing_support::TempDir locked_tree, long_tree;
  for (const char* name : {"clean1", "clean2", "locked1", "locked2"}) {
    locked_tree.create_file(std::string(name) + "/common", "same bytes");
    locked_tree.create_file(std::string(name) + "/other", "other bytes");
  }
  for (const char* name : {"locked1/other", "locked2/other"})
    ASSERT_EQ(::chmod((locked_tree / name).str().c_str(), 0), 0);
  EXPECT_EQ(
      testing_support::run_unprivileged(
          locked_tree.path(),
          [&] {
            return folder_classes(locked_tree.path(), {"clean1", "clean2", "locked1", "locked2"});
          }),
      "clean1=clean2");

  const std::string long_name(250, 'n');
  constexpr int DEPTH = 20; // 20 names of 250 bytes: past the 4,096 bytes of a path
  for (const char* name : {"long1", "long2"}) {
    long_tree.create_file(std::string(name) + "/common", "same bytes");
    const int top = ::open((long_tree / name).str().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(top, 0);
    bool deepest = true;
    in_chain(top, long_name, DEPTH, [&](int fd) {
      if (deepest) {
        const int file = ::openat(fd, "other", O_WRONLY | O_CREAT, 0644);
        ASSERT_EQ(::write(file, "other bytes", 11), 11);
        ::close(file);
        deepest = false;
      }
    });
    ::close(top);
  }
  EXPECT_EQ(folder_classes(long_tree.path(), {"long1", "long2"}), "");

  // The chains are taken down the same way: no path to them can be named whole.
  for (const char* name : {"long1", "long2"}) {
    const int top = ::open((long_tree / name).str().c_str(), O_RDONLY | O_DIRECTORY);
    bool deepest = true;
    in_chain(top, long_name, DEPTH, [&](int fd) {
      if (deepest)
        ::unlinkat(fd, "other", 0);
      else
        ::unlinkat(fd, long_name.c_str(), AT_REMOVEDIR);
      deepest = false;
    });
    ::close(top);
  }
}

} // namespace
