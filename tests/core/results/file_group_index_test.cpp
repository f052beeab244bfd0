/*
 * Applies the same random operations to a FileGroupIndex and to a std::unordered_map and requires
 * equal sizes and lookups throughout.
 */
#include "core/results/file_group_index.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

using core::GroupPtr;
using core::detail::FileGroupIndex;

// Random insertions, reassignments and erasures, checked against a standard map after each step:
// a small key space makes runs of colliding slots, where erasing must keep later entries reachable.
TEST(FileGroupIndex, AgreesWithAStandardMapThroughRandomChanges) {
  // The keys are the addresses of these files, so the files are owned here and outlive each index.
  std::vector<std::unique_ptr<core::File>> files;
  for (int i = 0; i < 200; ++i)
    files.push_back(std::make_unique<core::File>(tscommon::Path("/f" + std::to_string(i))));
  const std::vector<GroupPtr> groups{std::make_shared<core::Group>(),
                                     std::make_shared<core::Group>()};
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // A fixed seed gives the same sequence on each run, so a reported seed and step can be
    // replayed.
    std::mt19937 random(seed);
    FileGroupIndex index;
    std::unordered_map<const core::File*, GroupPtr> oracle;
    // Even seeds start with reserved space and odd ones from nothing. About two thirds of the 200
    // files end up present, some 133, so the reserved 100 is exceeded too.
    if (seed % 2 == 0)
      index.reserve(100);
    for (int step = 0; step < 2000; ++step) {
      const core::File* file = files[random() % files.size()].get();
      // A third of the steps erase, often a file that is not in the index, which must change
      // nothing.
      if (random() % 3 == 0) {
        index.erase(file);
        oracle.erase(file);
      } else {
        const GroupPtr& group = groups[random() % groups.size()];
        index.insert_or_assign(file, group);
        oracle.insert_or_assign(file, group);
      }
      ASSERT_EQ(index.size(), oracle.size()) << "step " << step;
      // Looking up all 200 files, absent ones included, is the costly part and runs on each tenth
      // step; sizes are compared on each.
      if (step % 10 != 0)
        continue;
      for (const auto& candidate : files) {
        const GroupPtr* found = index.find(candidate.get());
        auto expected = oracle.find(candidate.get());
        ASSERT_EQ(found != nullptr, expected != oracle.end()) << "step " << step;
        if (found) {
          ASSERT_EQ(*found, expected->second) << "step " << step;
        }
      }
    }
    index.clear();
    EXPECT_EQ(index.find(files[0].get()), nullptr);
    EXPECT_EQ(index.size(), 0u);
  }
}

} // namespace
