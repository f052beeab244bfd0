/*
 * Checks that two files count as equal only when they match in length and in every byte, and that
 * a missing file never equals anything.
 */
#include "core/pe/file_compare.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

TEST(SameFileContents, ComparesEveryByteOfBothFiles) {
  TempDir dir;
  // Longer than one read, so that a difference in a later piece counts.
  const std::string large(300'000, 'p');
  std::string late_difference = large;
  late_difference.back() = 'q';
  struct Case {
    const char* name;
    std::string first;
    std::string second;
    bool same;
  };
  const Case cases[] = {
      {"equal", large, large, true},
      {"both empty", "", "", true},
      {"the last byte differs", large, late_difference, false},
      {"one is longer", large, large + "p", false},
      {"one is a start of the other", large.substr(0, 65536), large, false},
  };
  // Each pair is compared in both orders, so a shorter file is met once as the first argument and
  // once as the second.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string a = dir.create_file("a", c.first).str();
    const std::string b = dir.create_file("b", c.second).str();
    EXPECT_EQ(core::pe::same_file_contents(a, b), c.same);
    EXPECT_EQ(core::pe::same_file_contents(b, a), c.same);
  }
  const std::string a = dir.create_file("a", large).str();
  EXPECT_FALSE(core::pe::same_file_contents(a, (dir / "missing").str()));
  // Even the same missing path given twice is not equal: failure to read wins over identical
  // names.
  EXPECT_FALSE(core::pe::same_file_contents((dir / "missing").str(), (dir / "missing").str()));
}

} // namespace
