/*
 * Scans made-up pictures through the block matching and the timestamp matching, and checks which
 * pairs come back and at what percentage. FakePicture supplies the blocks, dimensions, size and
 * bytes, so a test can vary one property and leave the others equal; the BlockMatching fixture
 * puts the pictures and the cache file in a temporary folder. Scans through getmatches run the
 * whole path of reading blocks, storing them in the cache, comparing chunks and verifying equal
 * bytes, while the later tests call get_chunks and async_compare on their own. Counters in
 * FakePicture show how much work a scan did, which its matches alone would not tell.
 */
#include "core/pe/block_matching.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <set>

#include "core/pe/cache.h"
#include "core/pe/exif_matching.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "tscommon/parallel.h"

namespace {

using core::pe::Blocks;
using core::pe::Dimensions;
using core::pe::IdMatch;
using core::pe::PictureMatch;
using core::pe::PicturePtr;
using testing_support::LogCapture;
using testing_support::TempDir;

// A picture whose blocks, dimensions and digest are given, on a real file (the cache stamps
// entries with the file's time).
class FakePicture : public core::pe::Picture {
public:
  std::string path;
  Blocks blocks;
  // The same in every picture by default, so dimensions keep no pair apart unless a test changes
  // them.
  Dimensions dims{640, 480};
  std::string contents;
  bool ref = false;
  std::string timestamp;
  // What size() reports, whatever the real file holds. It decides whether two pictures can have
  // equal contents, and whether a memory shortage counts as that of a large picture.
  std::int64_t bytes = 1000;
  // What get_blocks throws: nothing, a decoding error or a memory shortage.
  enum class Failure { none, decoding, memory } failure = Failure::none;
  // Counts calls, including those that then throw. Atomic, so that calls from several threads lose
  // no count.
  std::atomic<int> block_reads{0};
  // Counted only on the picture that is asked, not on the one passed in, so the sum over all
  // pictures is the number of comparisons.
  std::atomic<int> contents_reads{0};

  std::string path_text() const override { return path; }
  bool is_ref() const override { return ref; }
  std::int64_t size() override { return bytes; }
  Dimensions dimensions() override { return dims; }
  std::string exif_timestamp() override { return timestamp; }
  Blocks get_blocks(int count) override {
    EXPECT_EQ(count, core::pe::BLOCK_COUNT_PER_SIDE);
    ++block_reads;
    if (failure == Failure::decoding)
      throw core::pe::PictureError("cannot decode " + path);
    if (failure == Failure::memory)
      throw std::bad_alloc();
    return blocks;
  }
  bool same_contents(Picture& other) override {
    ++contents_reads;
    // The cast throws std::bad_cast for a Picture of another type, so fake pictures can only be
    // scanned among themselves.
    return contents == dynamic_cast<FakePicture&>(other).contents;
  }
};

using FakePtr = std::shared_ptr<FakePicture>;

// Gives the 225 blocks of a 15 by 15 grid. The generator is taken by reference and moves on, so
// two calls give unrelated lists, while its fixed seed keeps each run the same. The braces around
// the three channels guarantee that they are drawn from left to right.
Blocks random_blocks(std::mt19937& random) {
  Blocks blocks(225);
  for (auto& c : blocks)
    c = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
         static_cast<std::uint8_t>(random())};
  return blocks;
}

// `blocks` with every channel moved by `delta` (kept within 0..255).
Blocks shifted(Blocks blocks, int delta) {
  for (auto& c : blocks) {
    // The sum v + delta is an int, so 255 + 1 reaches the clamp as 256 and becomes 255; in eight
    // bits it would wrap round to 0 and turn a faint change into a large one.
    auto move = [delta](std::uint8_t v) {
      return static_cast<std::uint8_t>(std::clamp(v + delta, 0, 255));
    };
    c = {move(c.r), move(c.g), move(c.b)};
  }
  return blocks;
}

// GoogleTest builds a new fixture for each test, so each one starts with an empty folder, no cache
// file and the generator at its first number.
class BlockMatching : public ::testing::Test {
protected:
  // Creates the file as well as the picture. The file holds the same single byte for every
  // picture; what same_contents compares is the `contents` field.
  FakePtr make(const std::string& name, Blocks blocks, std::string contents = {}) {
    auto p = std::make_shared<FakePicture>();
    p->path = dir.create_file(name, "x").str();
    p->blocks = std::move(blocks);
    // Without given contents the name stands in for them, so pictures of different names have
    // different bytes and cannot reach 100.
    p->contents = contents.empty() ? name : contents;
    return p;
  }
  std::string cache_path(const char* name = "cache.db") const { return (dir / name).str(); }

  // Matches as "first-second:percentage" with the two names in order, sorted.
  static std::vector<std::string> describe(const std::vector<PictureMatch>& matches) {
    // The order of the matches, and of the two pictures within one, is not part of what these
    // tests check. Swapping and sorting removes it: a match of "b" and "a" at 99 becomes "a-b:99"
    // either way round.
    std::vector<std::string> out;
    for (const auto& m : matches) {
      std::string a = std::filesystem::path(m.first->path_text()).filename();
      std::string b = std::filesystem::path(m.second->path_text()).filename();
      if (b < a)
        std::swap(a, b);
      out.push_back(a + "-" + b + ":" + std::to_string(m.percentage));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  TempDir dir;
  std::mt19937 random{42};
};

TEST_F(BlockMatching, HundredNeedsEqualContentsAndTheThresholdDecides) {
  // Four of the five pictures look the same or nearly so, and only a and copy also share their
  // bytes.
  const Blocks blocks = random_blocks(random);
  auto a = make("a", blocks, "same bytes");
  auto copy = make("copy", blocks, "same bytes");
  auto resaved = make("resaved", blocks, "other metadata");
  auto faint = make("faint", shifted(blocks, 1));
  auto other = make("other", random_blocks(random));
  const std::vector<PicturePtr> all = {a, copy, resaved, faint, other};
  // At threshold 100 the pairs with resaved drop out although their blocks are identical, since
  // different bytes bring them down to 99.
  EXPECT_EQ(describe(core::pe::getmatches(all, cache_path(), 100, false)),
            (std::vector<std::string>{"a-copy:100"}));
  // Three channels moved by one (less where a channel is at its top already).
  const std::string faint_match =
      std::to_string(100 - core::pe::avgdiff(blocks, faint->blocks, 100, 1));
  // Each block differs by 3, which gives 97. A single channel already at 255 cannot move, pulls
  // the average below 3, and as it is rounded down to 2 the match becomes 98.
  ASSERT_TRUE(faint_match == "97" || faint_match == "98");
  EXPECT_EQ(describe(core::pe::getmatches(all, cache_path(), 95, false)),
            (std::vector<std::string>{"a-copy:100", "a-faint:" + faint_match, "a-resaved:99",
                                      "copy-faint:" + faint_match, "copy-resaved:99",
                                      "faint-resaved:" + faint_match}));
}

// Pictures of equal blocks fall into classes of equal bytes however the classes interleave; a
// picture of another size is never equal. Many copies of one picture take one comparison each.
TEST_F(BlockMatching, EqualBlocksGiveHundredOnlyWithinAClassOfEqualBytes) {
  const Blocks blocks = random_blocks(random);
  // Three classes, given out of order: x1, x2 and x3; y1 and y2; and xbig, whose contents equal
  // those of the x pictures but whose size does not.
  std::vector<PicturePtr> all;
  for (const char* name : {"x1", "y1", "x2", "y2", "x3", "xbig"}) {
    auto p = make(name, blocks, std::string(1, name[0]));
    if (std::string_view(name) == "xbig")
      p->bytes = 2000;
    all.push_back(p);
  }
  std::vector<std::string> hundreds;
  for (const std::string& match : describe(core::pe::getmatches(all, cache_path(), 95, false))) {
    // The other pairs have equal blocks too and come back at 99, so they are filtered out here.
    if (match.ends_with(":100"))
      hundreds.push_back(match);
  }
  EXPECT_EQ(hundreds,
            (std::vector<std::string>{"x1-x2:100", "x1-x3:100", "x2-x3:100", "y1-y2:100"}));

  std::vector<FakePtr> copies;
  for (int i = 0; i < 20; ++i)
    copies.push_back(make("copy" + std::to_string(i), blocks, "same"));
  // The copies have paths of their own, so the entries that the first scan left in the same cache
  // file do not get in the way.
  const auto matches = core::pe::getmatches(std::vector<PicturePtr>(copies.begin(), copies.end()),
                                            cache_path(), 100, false);
  // Every pair of 20 pictures: 20 * 19 / 2 = 190.
  EXPECT_EQ(matches.size(), 190u);
  int comparisons = 0;
  for (const FakePtr& copy : copies)
    comparisons += copy->contents_reads;
  // One comparison for each copy after the first. Comparing the bytes for each match would take
  // 190, which on real files means reading them again and again.
  EXPECT_EQ(comparisons, 19);
}

TEST_F(BlockMatching, DimensionsMustAgreeUnlessScaledPicturesMayMatch) {
  const Blocks blocks = random_blocks(random);
  auto big = make("big", blocks, "1");
  auto half = make("half", blocks, "2");
  // Half of 640 by 480 in both directions, so only the scale differs, not the proportions.
  half->dims = {320, 240};
  const std::vector<PicturePtr> all = {big, half};
  EXPECT_TRUE(core::pe::getmatches(all, cache_path(), 95, /*match_scaled=*/false).empty());
  // Contents "1" and "2" differ, so equal blocks give 99 here and not 100.
  EXPECT_EQ(describe(core::pe::getmatches(all, cache_path(), 95, /*match_scaled=*/true)),
            (std::vector<std::string>{"big-half:99"}));
}

TEST_F(BlockMatching, TwoReferencePicturesAreNeverCompared) {
  const Blocks blocks = random_blocks(random);
  auto r1 = make("r1", blocks, "same");
  auto r2 = make("r2", blocks, "same");
  auto dupe = make("dupe", blocks, "same");
  // All three pictures are identical in blocks and bytes, so the flag alone accounts for the
  // missing pair r1-r2. A reference still matches a picture that is not one.
  r1->ref = r2->ref = true;
  EXPECT_EQ(describe(core::pe::getmatches({r1, r2, dupe}, cache_path(), 95, false)),
            (std::vector<std::string>{"dupe-r1:100", "dupe-r2:100"}));
}

TEST_F(BlockMatching, LeavesOutPicturesThatCannotBeDecodedOrHaveNoPath) {
  const Blocks blocks = random_blocks(random);
  auto a = make("a", blocks, "same");
  auto b = make("b", blocks, "same");
  auto broken = make("broken", blocks, "same");
  // The unusable pictures stand between a and b in the scan, and would match both of them if they
  // were not left out.
  broken->failure = FakePicture::Failure::decoding;
  auto nowhere = make("nowhere", blocks, "same");
  // Only the path is cleared; the file and the blocks stay as they were.
  nowhere->path.clear();
  LogCapture log;
  EXPECT_EQ(describe(core::pe::getmatches({a, broken, nowhere, b}, cache_path(), 95, false)),
            (std::vector<std::string>{"a-b:100"}));
  EXPECT_TRUE(log.has("WARNING cannot decode " + broken->path));
  EXPECT_TRUE(log.has("WARNING We have a picture with a null path here"));
}

TEST_F(BlockMatching, ARescanOfUnchangedPicturesDecodesNothing) {
  const Blocks blocks = random_blocks(random);
  auto a = make("a", blocks, "same");
  auto b = make("b", blocks, "same");
  // Once for each kind of cache. The two names are separate files, so the second round starts
  // without entries as well.
  for (const char* cache : {"cache.db", "cache.shelve"}) {
    SCOPED_TRACE(cache);
    // The counters still hold the reads of the round before and must go back to 0, or the second
    // round would end at 4.
    a->block_reads = b->block_reads = 0;
    EXPECT_EQ(core::pe::getmatches({a, b}, cache_path(cache), 95, false).size(), 1u);
    EXPECT_EQ(core::pe::getmatches({a, b}, cache_path(cache), 95, false).size(), 1u);
    // Two reads in all: the first scan decodes both pictures and the second takes both from the
    // cache.
    EXPECT_EQ(a->block_reads + b->block_reads, 2);
  }
}

// A memory shortage on a small picture stops the preparation there; on a large one, only that
// picture is left out.
TEST_F(BlockMatching, MemoryShortageStopsPreparationUnlessThePictureIsLarge) {
  const Blocks blocks = random_blocks(random);
  auto a = make("a", blocks, "same");
  auto b = make("b", blocks, "same");
  auto greedy = make("greedy", blocks, "same");
  greedy->failure = FakePicture::Failure::memory;
  auto c = make("c", blocks, "same");
  const std::vector<PicturePtr> all = {a, b, greedy, c};
  {
    LogCapture log;
    const auto prepared = core::pe::prepare_pictures(all, cache_path(), true);
    // c comes after greedy and is missing although nothing is wrong with it: the pictures prepared
    // before the shortage are kept and the rest are not tried.
    EXPECT_EQ(prepared, (std::vector<PicturePtr>{a, b}));
    EXPECT_TRUE(log.has("Ran out of memory while reading " + greedy->path + " of size 1000"));
    EXPECT_TRUE(log.has("Ran out of memory while preparing pictures"));
  }
  // A size exactly at the limit already counts as large, so preparation goes on to c.
  greedy->bytes = core::pe::LARGE_PICTURE_SIZE;
  EXPECT_EQ(core::pe::prepare_pictures(all, cache_path(), true),
            (std::vector<PicturePtr>{a, b, c}));
}

// The chunks and the task order must not change which pairs match: a scan over several chunks
// gives what comparing every pair directly gives.
TEST_F(BlockMatching, FindsWhatComparingEveryPairFinds) {
  std::vector<PicturePtr> all;
  std::vector<Blocks> originals;
  for (int i = 0; i < 260; ++i) {
    // 90 families of look-alikes: families 0 to 79 get three members (79 gets pictures 79, 169 and
    // 259) and families 80 to 89 get two. Members are 90 places apart, so many of them land in
    // different chunks.
    const int family = i % 90;
    // The first 90 rounds each add the original of a new family; later rounds find theirs in
    // place.
    if (originals.size() <= static_cast<std::size_t>(family))
      originals.push_back(random_blocks(random));
    auto p =
        make("p" + std::to_string(i),
             shifted(originals[static_cast<std::size_t>(family)], static_cast<int>(random() % 3)),
             std::to_string(family));
    p->ref = i % 7 == 0;
    all.push_back(p);
  }
  // With a single chunk the scan would never compare one chunk with another, and the test would
  // prove nothing about chunks.
  ASSERT_GT(core::pe::get_chunks(all, tscommon::core_count()).size(), 1u);
  std::set<std::string> expected;
  for (std::size_t i = 0; i < all.size(); ++i) {
    for (std::size_t k = i + 1; k < all.size(); ++k) {
      auto& a = static_cast<FakePicture&>(*all[i]);
      auto& b = static_cast<FakePicture&>(*all[k]);
      if (a.ref && b.ref)
        continue;
      // With 1000 as the minimum number of blocks, more than the 225 there are, avgdiff cannot
      // stop early and gives the full average.
      int percentage = 100 - core::pe::avgdiff(a.blocks, b.blocks, 100, 1000);
      if (percentage == 100 && a.contents != b.contents)
        percentage = 99;
      // The shifts are 0, 1 or 2. Members one step apart differ by about 3 and pass at 97 or 98;
      // members two steps apart differ by about 6 and fail, so the threshold cuts through the
      // families.
      if (percentage >= 97)
        expected.insert(describe({{all[i], all[k], percentage}}).front());
    }
  }
  const auto found = describe(core::pe::getmatches(all, cache_path(), 97, false));
  EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), expected);
  // The set above hides duplicates, so a pair reported by two tasks would only show in the number
  // of matches.
  EXPECT_EQ(found.size(), expected.size()) << "no pair twice";
  EXPECT_GT(expected.size(), 100u);
}

TEST_F(BlockMatching, UsesATemporaryCacheWhenItsOwnCannotBeOpened) {
  const Blocks blocks = random_blocks(random);
  auto a = make("a", blocks, "same");
  auto b = make("b", blocks, "same");
  // The folder "missing" does not exist, so neither kind of cache can create its file there. The
  // scan must still find its match.
  for (const char* name : {"missing/cache.db", "missing/cache.shelve"}) {
    LogCapture log;
    EXPECT_EQ(core::pe::getmatches({a, b}, cache_path(name), 95, false).size(), 1u);
    EXPECT_TRUE(log.has("this scan uses a temporary one"));
  }
}

TEST_F(BlockMatching, ReportsItsStepsAndStopsWhenCancelled) {
  std::vector<PicturePtr> all;
  for (int i = 0; i < 250; ++i)
    all.push_back(make("p" + std::to_string(i), random_blocks(random)));
  std::vector<std::string> texts;
  tscommon::Job job(1, [&](int, std::string_view desc) {
    // Progress may be reported without a new text; only real texts are kept.
    if (!desc.empty())
      texts.emplace_back(desc);
    // Returning true lets the job go on.
    return true;
  });
  core::pe::getmatches(all, cache_path(), 95, false, job);
  auto has = [&](const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  EXPECT_TRUE(has("Analyzed 250/250 pictures"));
  EXPECT_TRUE(has("Preparing for matching"));
  const auto chunks = core::pe::get_chunks(all, tscommon::core_count()).size();
  // Each chunk is compared with itself and with every other chunk once: 3 chunks make 3 * 4 / 2 =
  // 6 tasks.
  const auto tasks = chunks * (chunks + 1) / 2;
  EXPECT_TRUE(
      has("Performed " + std::to_string(tasks) + "/" + std::to_string(tasks) + " chunk matches"));
  // Random blocks lie far beyond the threshold, so there is no match to verify.
  EXPECT_TRUE(has("Verified 0/0 matches"));

  // Cancelled once the comparisons have started.
  bool comparing = false;
  tscommon::Job cancelling(1, [&](int, std::string_view desc) {
    // Once set, the flag stays set, so every later report is answered with false as well, whatever
    // its text.
    comparing = comparing || desc.starts_with("Performed");
    return !comparing;
  });
  EXPECT_THROW(core::pe::getmatches(all, cache_path(), 95, false, cancelling),
               tscommon::JobCancelled);
}

TEST(BlockChunks, CutsIntoTwoChunksPerProcessorOfAtLeastAHundred) {
  struct Case {
    std::size_t pictures, processors;
    std::vector<std::size_t> sizes;
  };
  const std::vector<Case> cases = {
      {150, 8, {100, 50}},
      {500, 8, std::vector<std::size_t>(5, 100)},
      {2, 1, {2}},
      {0, 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pictures);
    std::vector<std::size_t> sizes;
    // Only the number of items matters, so plain ints stand in for pictures, and the processor
    // count is given to keep the result the same on every machine.
    for (const auto& chunk : core::pe::get_chunks(std::vector<int>(c.pictures), c.processors))
      sizes.push_back(chunk.size());
    EXPECT_EQ(sizes, c.sizes);
  }
  // 50000 pictures on 8 processors: 50 chunks of 1001, the last one shorter.
  const auto chunks = core::pe::get_chunks(std::vector<int>(50000), 8);
  ASSERT_EQ(chunks.size(), 50u);
  EXPECT_EQ(chunks.front().size(), 1001u);
  // 49 * 1001 = 49049, which leaves 951 for the last chunk.
  EXPECT_EQ(chunks.back().size(), 50000u - 49 * 1001);
}

TEST(AsyncCompare, ComparesTheChunksInOrderAndSkipsWhatItMust) {
  TempDir dir;
  const std::string path = (dir / "cache.db").str();
  std::mt19937 random(1);
  const Blocks blocks = random_blocks(random);
  std::vector<std::int64_t> ids;
  {
    // The writing cache is closed at the end of this block, before async_compare opens the same
    // path.
    auto cache = core::pe::get_cache(path);
    for (int i = 0; i < 5; ++i) {
      const std::string p = "/p" + std::to_string(i);
      // The last entry exists but has no blocks, which is not the same as an id without an entry.
      cache->set(p, i == 4 ? Blocks{} : blocks);
      ids.push_back(cache->get_id(p));
    }
  }
  core::pe::PictureInfoMap info;
  // All alike at first, so that the exceptions set below are the only reasons for a pair to be
  // skipped.
  for (std::int64_t id : ids)
    info[id] = {Dimensions{1, 1}, false};
  info[ids[1]].dimensions = Dimensions{2, 2};
  info[ids[2]].is_ref = info[ids[3]].is_ref = true;
  // One chunk: pairs (0,2), (0,3); 1 has other dimensions, 2 and 3 are both references, 4 has no
  // blocks (percentage 0).
  EXPECT_EQ(core::pe::async_compare({ids[0], ids[1], ids[2], ids[3], ids[4]}, std::nullopt, path,
                                    95, info),
            (std::vector<IdMatch>{{ids[0], ids[2], 100}, {ids[0], ids[3], 100}}));
  // Two chunks: every picture of the first with every one of the second; an unknown id is left
  // out.
  EXPECT_EQ(core::pe::async_compare({ids[0], ids[2]}, std::vector<std::int64_t>{ids[3], 999}, path,
                                    95, info),
            (std::vector<IdMatch>{{ids[0], ids[3], 100}}));
  // With threshold 0 the entry without blocks does come back, at 0 percent, so comparing it is no
  // error. The order inside each match is first chunk, then second.
  EXPECT_EQ(
      core::pe::async_compare({ids[0], ids[4]}, std::vector<std::int64_t>{ids[2]}, path, 0, info),
      (std::vector<IdMatch>{{ids[0], ids[2], 100}, {ids[4], ids[2], 0}}));
}

TEST(ExifTimestampMatching, PairsPicturesTakenAtTheSameSecond) {
  // Only timestamp and dimensions matter here, so these pictures have no blocks and no files.
  auto picture = [](std::string name, std::string timestamp, Dimensions dims = {4, 3}) {
    auto p = std::make_shared<FakePicture>();
    p->path = "/" + name;
    p->timestamp = std::move(timestamp);
    p->dims = dims;
    return p;
  };
  // Besides a, b and c, which match, there is one picture of other dimensions, two with a
  // timestamp of zeros, two without any and one that is alone with its time. The zeros and the
  // missing ones are equal among themselves and still must not pair.
  const std::vector<PicturePtr> all = {picture("a", "2021:05:04 10:11:12"),
                                       picture("b", "2021:05:04 10:11:12"),
                                       picture("c", "2021:05:04 10:11:12"),
                                       picture("wide", "2021:05:04 10:11:12", {8, 3}),
                                       picture("z1", "0000:00:00 00:00:00"),
                                       picture("z2", "0000:00:00 00:00:00"),
                                       picture("n1", ""),
                                       picture("n2", ""),
                                       picture("alone", "2020:01:01 00:00:00")};
  auto names = [](const std::vector<PictureMatch>& matches) {
    std::vector<std::string> out;
    for (const auto& m : matches) {
      EXPECT_EQ(m.percentage, 100);
      // The two names are not put in order here, so the test also requires the earlier picture of
      // the list to come first in the match.
      out.push_back(m.first->path_text() + m.second->path_text());
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(names(core::pe::getmatches_by_timestamp(all, false)),
            (std::vector<std::string>{"/a/b", "/a/c", "/b/c"}));
  EXPECT_EQ(names(core::pe::getmatches_by_timestamp(all, true)),
            (std::vector<std::string>{"/a/b", "/a/c", "/a/wide", "/b/c", "/b/wide", "/c/wide"}));
}

} // namespace
