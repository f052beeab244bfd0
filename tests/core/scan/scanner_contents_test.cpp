/*
 * Checks content scans for duplicates in two ways. Random small file sets go through a plain
 * core::Scanner and through a PairwiseScanner, which hands get_dupe_groups the pairs found by
 * getmatches_by_contents, and names_of reduces both results to a comparable form. The pairwise
 * result serves as the model, so the two must agree on groups, references and ignored pairs. A
 * second test takes one large class of equal files and asks its group for matches and counts.
 */
#include "core/scan/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/files/file.h"
#include "core/matching/contents_matcher.h"
#include "core/selection/ignore_list.h"
#include "support/temp_dir.h"

namespace {

using core::FilePtr;
using core::GroupPtr;
using core::Match;
using core::ScanType;
using testing_support::TempDir;

using Names = std::vector<std::string>;

// The groups are sorted but the members inside each keep their order, so a comparison also catches
// a different reference. A trailing "*" marks files with is_ref set.
std::vector<Names> names_of(const std::vector<GroupPtr>& groups) {
  std::vector<Names> out;
  for (const GroupPtr& group : groups) {
    Names members;
    for (const FilePtr& file : *group)
      members.push_back(std::string(file->name()) + (file->is_ref ? "*" : ""));
    out.push_back(members);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The pairwise way: every contents match, filtered and grouped as a name scan's matches are.
class PairwiseScanner : public core::Scanner {
protected:
  std::vector<Match> _getmatches(std::vector<FilePtr> files, tscommon::Job& j) override {
    return core::getmatches_by_contents(files, j);
  }
};

TEST(ScannerContents, GroupsOfClassesAreThoseOfThePairwiseAlgorithm) {
  // The fixed seed gives the same number sequence on each run, so a failing round can be repeated.
  std::mt19937 random(20240611);
  for (int round = 0; round < 60; ++round) {
    TempDir dir;
    std::vector<FilePtr> files;
    const int count = 2 + static_cast<int>(random() % 14);
    for (int i = 0; i < count; ++i) {
      // Few contents and two extensions, so that classes are large and often split.
      const std::string name = "f" + std::to_string(i) + (random() % 3 == 0 ? ".txt" : ".bin");
      auto file = std::make_shared<core::File>(dir.create_file(
          name, std::string(1 + random() % 2, static_cast<char>('a' + random() % 2))));
      file->is_ref = random() % 4 == 0;
      files.push_back(file);
    }
    core::IgnoreList ignored;
    // Even rounds ignore up to three pairs, where both draws may hit the same file; odd rounds
    // leave the list empty.
    for (int i = 0; i < 3 && round % 2 == 0; ++i) {
      ignored.Ignore(files[random() % files.size()]->path().str(),
                     files[random() % files.size()]->path().str());
    }
    const bool mix = round % 3 != 0;
    core::Scanner classes;
    classes.scan_type = ScanType::Contents;
    classes.mix_file_kind = mix;
    PairwiseScanner pairs;
    pairs.scan_type = ScanType::Filename;
    pairs.mix_file_kind = mix;
    // Fresh files for each side: digests are read lazily and kept.
    std::vector<FilePtr> copies;
    for (const FilePtr& file : files) {
      copies.push_back(std::make_shared<core::File>(file->path()));
      // The new File is built from the path alone, so the flag has to be carried over by hand.
      copies.back()->is_ref = file->is_ref;
    }
    EXPECT_EQ(names_of(classes.get_dupe_groups(files, &ignored)),
              names_of(pairs.get_dupe_groups(copies, &ignored)))
        << "round " << round;
    EXPECT_EQ(classes.discarded_file_count(), 0U);
  }
}

TEST(ScannerContents, AClassOfEqualFilesIsOneGroupWhoseMatchesAreMadeOnDemand) {
  TempDir dir;
  std::vector<FilePtr> files;
  for (int i = 0; i < 300; ++i)
    files.push_back(std::make_shared<core::File>(dir.create_file(std::to_string(i), "x")));
  core::Scanner scanner;
  scanner.scan_type = ScanType::Contents;
  auto groups = scanner.get_dupe_groups(files);
  ASSERT_EQ(groups.size(), 1U);
  const core::Group& group = *groups.front();
  EXPECT_EQ(group.size(), 300U);
  EXPECT_EQ(group.percentage(), 100);
  auto match = group.get_match_of(*group[7]);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->first, group.ref());
  EXPECT_EQ(match->percentage, 100);
  // Each unordered pair counts once: 300 * 299 / 2 = 44850.
  EXPECT_EQ(group.match_count(), 300U * 299 / 2);
}

} // namespace
