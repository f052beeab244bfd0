/*
 * Checks how a picture becomes a list of average colours and how two such lists are compared,
 * together with the text form of the blocks and the turning of pictures. Pictures are generated
 * from a function of x and y, with padded rows where the stride matters, and passed on as a view.
 * The averages are checked against oracle_blocks, a plain second computation, and the differences
 * against sums small enough to work out by hand. One test ties both halves together by showing
 * that the scale of avgdiff suits the default match threshold.
 */
#include "core/pe/blocks.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

#include "core/pe/block_text.h"
#include "core/pe/orientation.h"

namespace core::pe {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of Color. The channels are turned into int because a std::uint8_t would be written as a
// character.
void PrintTo(const Color& c, std::ostream* os) {
  *os << "(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ")";
}
} // namespace core::pe

namespace {

using core::pe::Blocks;
using core::pe::Color;
using core::pe::RgbImage;
using core::pe::RgbView;

// A picture whose pixels come from `pixel(x, y)`, rows padded to `stride` with bytes that must
// never count.
struct Picture {
  int width, height;
  // Must be declared before `bytes`: members are initialised in the order of their declaration,
  // and the size of `bytes` is computed from the stride.
  std::size_t stride;
  std::vector<std::uint8_t> bytes;

  template <class F>
  Picture(int w, int h, F pixel, std::size_t padding = 0)
      : width(w), height(h), stride(3 * static_cast<std::size_t>(w) + padding),
        bytes(stride * static_cast<std::size_t>(h), 0xEE) {
    // Calls `pixel` exactly once per pixel, row by row, so a function that draws random numbers
    // gives the same picture in every run.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Color c = pixel(x, y);
        std::uint8_t* p =
            bytes.data() + static_cast<std::size_t>(y) * stride + 3 * static_cast<std::size_t>(x);
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
      }
  }
  // The view refers to the bytes of this picture, which must outlive it. Calling it on a temporary
  // is fine only within the same full expression.
  RgbView view() const { return {width, height, stride, bytes}; }
};

// The average of each block's pixels computed the slow way, to check the fast one.
Blocks oracle_blocks(const Picture& pic, int n) {
  Blocks out;
  for (int by = 0; by < n; ++by)
    for (int bx = 0; bx < n; ++bx) {
      // Integer division spreads the remainder: at width 17 and 15 blocks, block 0 covers column 0
      // alone and block 14 covers columns 15 and 16.
      const int x0 = bx * pic.width / n, y0 = by * pic.height / n;
      // A block covers at least one pixel, even where the picture is smaller than the grid. At
      // width 3 and 15 blocks, blocks 0 to 4 all start and end at 0 and each take column 0;
      // without this the area would be 0.
      const int x1 = std::max((bx + 1) * pic.width / n, x0 + 1);
      const int y1 = std::max((by + 1) * pic.height / n, y0 + 1);
      double sum[3] = {0, 0, 0};
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          for (int c = 0; c < 3; ++c)
            sum[c] += pic.bytes[static_cast<std::size_t>(y) * pic.stride +
                                3 * static_cast<std::size_t>(x) + static_cast<std::size_t>(c)];
      const double area = (x1 - x0) * (y1 - y0);
      // Rounds to the nearest whole number, with halves going up: an average of 2.5 becomes 3.
      auto avg = [&](double s) { return static_cast<std::uint8_t>(std::floor(s / area + 0.5)); };
      out.push_back({avg(sum[0]), avg(sum[1]), avg(sum[2])});
    }
  return out;
}

TEST(GetBlocks, AveragesEachBlockRowAfterRowFromTheTopLeft) {
  // Quadrants: red top left, green top right, blue bottom left, white bottom right.
  Picture pic(
      30, 30,
      [](int x, int y) -> Color {
        if (y < 15)
          return x < 15 ? Color{255, 0, 0} : Color{0, 255, 0};
        return x < 15 ? Color{0, 0, 255} : Color{255, 255, 255};
      },
      5);
  // Green and blue lie on opposite sides of the diagonal, so walking the blocks column by column
  // would swap them.
  const Blocks blocks = core::pe::getblocks(pic.view(), 2);
  EXPECT_EQ(blocks, (Blocks{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}));
}

TEST(GetBlocks, MatchesTheSlowAverageOnPicturesOfAnySize) {
  std::mt19937 random(7);
  // Besides ordinary pictures these include some smaller than the 15 by 15 grid in one or both
  // directions, where several blocks share a pixel.
  const std::pair<int, int> sizes[] = {{640, 480}, {17, 31}, {15, 15}, {3, 2}, {1, 1}, {1000, 1}};
  for (auto [w, h] : sizes) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Picture pic(
        w, h,
        [&](int, int) {
          return Color{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                       static_cast<std::uint8_t>(random())};
        },
        3);
    const Blocks blocks = core::pe::getblocks(pic.view(), 15);
    ASSERT_EQ(blocks.size(), 225u);
    EXPECT_EQ(blocks, oracle_blocks(pic, 15));
  }
}

TEST(GetBlocks, AReducedPictureGivesTheBlocksOfItsFullPictureOfUniformCells) {
  std::mt19937 random(11);
  struct Case {
    int full_width, full_height, scale;
  };
  // Sizes that the scale divides, and some whose last cells are cut.
  const Case cases[] = {{640, 480, 2}, {960, 720, 8}, {1001, 999, 4}, {45, 7, 8}, {16, 16, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.full_width) + "x" + std::to_string(c.full_height) + " / " +
                 std::to_string(c.scale));
    // Rounded up, since a cell that is cut off still takes a pixel: 1001 at scale 4 gives 251, and
    // 45 by 7 at scale 8 gives 6 by 1.
    const int w = (c.full_width + c.scale - 1) / c.scale;
    const int h = (c.full_height + c.scale - 1) / c.scale;
    std::vector<Color> cells(static_cast<std::size_t>(w * h));
    for (auto& cell : cells)
      cell = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
              static_cast<std::uint8_t>(random())};
    auto cell = [&](int x, int y) { return cells[static_cast<std::size_t>(y * w + x)]; };
    const Picture reduced(w, h, cell, 2);
    // Every pixel of a cell has the colour of its reduced pixel, so no detail is lost and the two
    // results must be exactly equal. For 45 pixels at scale 8 the last cell covers only columns 40
    // to 44, and must weigh 5 columns, not 8.
    const Picture full(c.full_width, c.full_height,
                       [&](int x, int y) { return cell(x / c.scale, y / c.scale); });
    EXPECT_EQ(core::pe::getblocks_reduced(reduced.view(), 15, c.scale, c.full_width, c.full_height),
              core::pe::getblocks(full.view(), 15));
  }
  const Picture tiny(2, 2, [](int, int) { return Color{}; });
  // A full width of 5 at scale 2 needs 3 reduced pixels, but the picture has 2, so the sizes
  // contradict each other.
  EXPECT_THROW(core::pe::getblocks_reduced(tiny.view(), 15, 2, 5, 4), std::invalid_argument);
  EXPECT_THROW(core::pe::getblocks_reduced(tiny.view(), 15, 0, 2, 2), std::invalid_argument);
}

TEST(GetBlocks, RefusesBadInputAndGivesNothingForAnEmptyPicture) {
  Picture pic(10, 10, [](int, int) { return Color{1, 2, 3}; });
  RgbView short_view = pic.view();
  // One byte less than the 300 that ten packed rows of ten pixels take.
  short_view.bytes = short_view.bytes.first(short_view.bytes.size() - 1);
  EXPECT_THROW(core::pe::getblocks(short_view, 15), std::invalid_argument);
  RgbView narrow_stride = pic.view();
  // A row of 10 pixels needs 30 bytes, so with this stride the rows would overlap.
  narrow_stride.stride = 29;
  EXPECT_THROW(core::pe::getblocks(narrow_stride, 15), std::invalid_argument);
  EXPECT_THROW(core::pe::getblocks(pic.view(), 0), std::invalid_argument);
  // A picture without pixels is no error, unlike the contradictory input above.
  EXPECT_TRUE(core::pe::getblocks(RgbView{0, 10, 0, {}}, 15).empty());
}

TEST(AvgDiff, AveragesTheChannelDifferencesOfFacingBlocks) {
  const Blocks black(4, Color{0, 0, 0});
  EXPECT_EQ(core::pe::avgdiff(black, black, 0, 3), 0);
  const Blocks shifted(4, Color{10, 5, 0});
  // The channel differences of a block are added, not averaged: 10 + 5 + 0 = 15.
  EXPECT_EQ(core::pe::avgdiff(black, shifted, 100, 3), 15);
  // Sum 0 + 0 + 0 + 30 over 4 blocks: the average is rounded down.
  const Blocks one_off = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {10, 10, 10}};
  EXPECT_EQ(core::pe::avgdiff(black, one_off, 100, 3), 7);
  // Differences are absolute, whichever side is brighter.
  EXPECT_EQ(core::pe::avgdiff(one_off, black, 100, 3), 7);
}

TEST(AvgDiff, StopsEarlyOnceTheRunningAverageExceedsTheLimit) {
  // 400 in the first block, nothing after: the full average is 100.
  const Blocks first = {{200, 200, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  const Blocks second(4, Color{0, 0, 0});
  EXPECT_EQ(core::pe::avgdiff(first, second, 1000, 3), 100) << "no early stop below the limit";
  EXPECT_EQ(core::pe::avgdiff(first, second, 5, 5), 100) << "fewer blocks than min_iterations";
  // After 3 blocks the running average is 400 / 3 = 133, above the limit of 5, so the fourth block
  // is not read. The result is then not the true average of 100; a caller may only rely on it
  // being above the limit.
  const int early = core::pe::avgdiff(first, second, 5, 3);
  EXPECT_GT(early, 5);
  EXPECT_EQ(early, 133) << "400 over the 3 blocks compared";
  // A difference just above the limit on average still comes out above it.
  const Blocks slight(4, Color{2, 2, 2});
  // Each block differs by 6 and the comparison may stop after the first one, with 6 against a
  // limit of 5.
  EXPECT_GT(core::pe::avgdiff(slight, second, 5, 1), 5);
}

TEST(AvgDiff, FailsOnListsOfDifferentLengthsOrNoBlocks) {
  // Lists of one and two black blocks: only their lengths differ.
  const Blocks one(1), two(2);
  EXPECT_THROW(core::pe::avgdiff(one, two, 5, 3), core::pe::DifferentBlockCountError);
  EXPECT_THROW(core::pe::avgdiff(Blocks{}, Blocks{}, 5, 3), core::pe::NoBlocksError);
}

// The scale the Picture mode relies on: identical pictures give 0, a faint change stays within
// the default threshold of 95, an unrelated picture does not.
TEST(AvgDiff, KeepsTheScaleOfTheMatchThreshold) {
  // Red and green follow x and y and stay within a byte, at most 2 * 119 = 238 and 2 * 89 = 178.
  // The shift moves blue alone, equally in all pixels.
  auto gradient = [](int shift) {
    return Picture(120, 90, [shift](int x, int y) {
      return Color{static_cast<std::uint8_t>(2 * x), static_cast<std::uint8_t>(2 * y),
                   static_cast<std::uint8_t>(std::min(255, 100 + shift))};
    });
  };
  const Blocks original = core::pe::getblocks(gradient(0).view(), 15);
  EXPECT_EQ(core::pe::avgdiff(original, core::pe::getblocks(gradient(0).view(), 15), 5, 3), 0);
  // Blue goes from 100 to 103, so every block differs by 3, which means a match of 97.
  EXPECT_LE(core::pe::avgdiff(original, core::pe::getblocks(gradient(3).view(), 15), 5, 3), 5);
  Picture flat(120, 90, [](int, int) { return Color{30, 200, 30}; });
  // Blue alone differs by 70 in every block, so the result is above 5 wherever the comparison
  // stops.
  EXPECT_GT(core::pe::avgdiff(original, core::pe::getblocks(flat.view(), 15), 5, 3), 5);
}

TEST(BlockText, WritesSixLowerCaseDigitsPerBlockAndReadsThemBack) {
  EXPECT_EQ(core::pe::colors_to_string(Blocks{{16, 32, 255}}), "1020ff");
  Blocks many;
  // Different blocks throughout, so that a wrong order or a swap of red and green would show after
  // reading them back.
  for (int i = 0; i < 225; ++i)
    many.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7});
  const std::string text = core::pe::colors_to_string(many);
  // 225 blocks of 6 digits each.
  EXPECT_EQ(text.size(), 1350u);
  EXPECT_EQ(core::pe::string_to_colors(text), many);
  EXPECT_TRUE(core::pe::string_to_colors("").empty());
  EXPECT_EQ(core::pe::string_to_colors("1020FF"), (Blocks{{16, 32, 255}})) << "either case";
  EXPECT_EQ(core::pe::string_to_colors("1020ff0102"), (Blocks{{16, 32, 255}}))
      << "a shorter rest is ignored";
  EXPECT_THROW(core::pe::string_to_colors("1020fg"), std::invalid_argument);
}

// Pixels named by letters; each pixel's three channels differ so that a swap would show.
TEST(Orient, TurnsThePictureUprightForEachOrientation) {
  // Stored picture, 3 wide and 2 high:  a b c / d e f
  Picture stored(
      3, 2,
      [](int x, int y) {
        // Pixel (1, 1) gets 'a' + 3 + 1 = 'e'. The largest value is 'f' + 100 = 202, so no channel
        // overflows.
        const auto letter = static_cast<std::uint8_t>('a' + 3 * y + x);
        return Color{letter, static_cast<std::uint8_t>(letter + 100),
                     static_cast<std::uint8_t>(letter + 50)};
      },
      2);
  // Reads the turned picture as packed rows, without the padding of the stored one, and joins the
  // letters of the rows with slashes.
  auto rows = [](const RgbImage& image) {
    std::string out;
    for (int y = 0; y < image.height; ++y) {
      if (y > 0)
        out += '/';
      for (int x = 0; x < image.width; ++x) {
        const std::uint8_t* p =
            image.bytes.data() + 3 * static_cast<std::size_t>(y * image.width + x);
        EXPECT_EQ(p[1], p[0] + 100);
        EXPECT_EQ(p[2], p[0] + 50);
        out += static_cast<char>(p[0]);
      }
    }
    return out;
  };
  // Orientations 5 to 8 exchange width and height. For 6 the first row is the left column read
  // upwards, d then a, which is a quarter turn clockwise. The values 0 and 9 lie outside the EXIF
  // range of 1 to 8 and leave the picture as it is.
  const std::pair<int, const char*> cases[] = {
      {0, "abc/def"},  {1, "abc/def"},  {2, "cba/fed"},  {3, "fed/cba"},  {4, "def/abc"},
      {5, "ad/be/cf"}, {6, "da/eb/fc"}, {7, "fc/eb/da"}, {8, "cf/be/ad"}, {9, "abc/def"},
  };
  for (auto [orientation, expected] : cases) {
    SCOPED_TRACE(orientation);
    EXPECT_EQ(rows(core::pe::orient(stored.view(), orientation)), expected);
  }
  RgbView short_view = stored.view();
  // The two padded rows take 22 bytes, so 10 do not even hold the first one.
  short_view.bytes = short_view.bytes.first(10);
  EXPECT_THROW(core::pe::orient(short_view, 6), std::invalid_argument);
}

} // namespace
