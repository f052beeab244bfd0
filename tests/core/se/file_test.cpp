/*
 * Checks the display texts that files and folders produce for their columns, and which kind of
 * object a path is turned into. The fixture writes real files to a temporary directory and joins
 * them in one group. Its tests then ask a member for its texts with that group as context, either
 * plain or as a delta against the reference. The folder tests build their own directories and do
 * not use the fixture.
 */
#include "core/se/file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "tscommon/format.h"

namespace {

using core::DisplayInfo;
using testing_support::TempDir;

constexpr double ref_time = 1e9;

// A reference of 4096 bytes and two duplicates, the first 2048 bytes smaller and 90 seconds
// older than the reference.
class SeDisplayInfo : public ::testing::Test {
protected:
  void SetUp() override {
    ref = std::make_shared<core::se::File>(
        dir.create_file("ref.TXT", std::string(4096, 'r'), ref_time));
    dupe = std::make_shared<core::se::File>(
        dir.create_file("sub/dupe.txt", std::string(2048, 'd'), ref_time - 90));
    other = std::make_shared<core::se::File>(dir.create_file("other", "o", ref_time));
    group.add_match({ref, dupe, 80});
    group.add_match({ref, other, 91});
    // This match leaves out the reference, so its 70 must not enter the reference's average: a
    // mean over all three would show 80 instead of 85.
    group.add_match({dupe, other, 70});
    // The expected texts depend on this membership and this reference, so a group that forms
    // differently stops the test before its body runs.
    ASSERT_EQ(group.size(), 3u);
    ASSERT_EQ(group.ref(), ref);
  }

  TempDir dir;
  std::shared_ptr<core::se::File> ref, dupe, other;
  core::Group group;
};

TEST_F(SeDisplayInfo, ReferenceShowsTheGroupPercentageAndItsDuplicateCount) {
  // Comparing the whole map also catches a missing or extra column. The name keeps its case while
  // the extension is lowered.
  const DisplayInfo expected = {
      {"name", "ref.TXT"},
      {"folder_path", dir.path().str()},
      {"size", "4"},
      {"extension", "txt"},
      {"mtime", tscommon::format_timestamp(ref_time, false)},
      {"percentage", "85"}, // floor((80 + 91) / 2)
      {"words", ""},
      {"dupe_count", "2"},
  };
  EXPECT_EQ(ref->get_display_info(group, false), expected);
  EXPECT_EQ(ref->get_display_info(group, true), expected) << "delta changes nothing for the ref";
}

TEST_F(SeDisplayInfo, DuplicateShowsItsMatchPercentageAndNoCount) {
  dupe->words = core::WordList{"holiday", "photo"};
  const DisplayInfo expected = {
      {"name", "dupe.txt"},
      {"folder_path", (dir / "sub").str()},
      {"size", "2"},
      {"extension", "txt"},
      {"mtime", tscommon::format_timestamp(ref_time - 90, false)},
      {"percentage", "80"},
      {"words", "holiday, photo"},
      {"dupe_count", "---"},
  };
  EXPECT_EQ(dupe->get_display_info(group, false), expected);
  // The expected time comes from the formatter itself, so without this check a placeholder on both
  // sides would pass as equal.
  EXPECT_NE(expected.at("mtime"), "---");
}

TEST_F(SeDisplayInfo, DeltaShowsADuplicatesDifferencesFromTheReference) {
  dupe->words = core::FieldList{{"artist"}, {"a", "title"}};
  const DisplayInfo info = dupe->get_display_info(group, true);
  // 2048 - 4096 is -2048 bytes, shown as -2, and 90 seconds earlier becomes -1.5 minutes. The
  // percentage stays the plain match value.
  EXPECT_EQ(info.at("size"), "-2");
  EXPECT_EQ(info.at("mtime"), "-1.5 minutes");
  EXPECT_EQ(info.at("percentage"), "80");
  EXPECT_EQ(info.at("words"), "(artist), (a, title)");

  const DisplayInfo same_time = other->get_display_info(group, true);
  EXPECT_EQ(same_time.at("size"), "-4"); // 1 - 4096 bytes, rounded away from zero
  EXPECT_EQ(same_time.at("mtime"), "0.0 second");
  EXPECT_EQ(same_time.at("extension"), "");
}

TEST(SeFolder, SubfoldersAndFileClassesMakeStandardObjects) {
  TempDir dir;
  dir.create_file("top/a/one.txt", "1");
  dir.create_folder("top/b");
  auto top = std::make_shared<core::se::Folder>(dir / "top");
  ASSERT_EQ(top->subfolders().size(), 2u);
  for (const auto& sub : top->subfolders())
    EXPECT_NE(dynamic_cast<core::se::Folder*>(sub.get()), nullptr) << sub->path().str();

  const std::vector<core::FileClass> classes = {core::se::folder_class(), core::se::file_class()};
  auto folder = core::get_file(dir / "top/a", classes);
  auto file = core::get_file(dir / "top/a/one.txt", classes);
  EXPECT_NE(dynamic_cast<core::se::Folder*>(folder.get()), nullptr);
  EXPECT_NE(dynamic_cast<core::se::File*>(file.get()), nullptr);
  EXPECT_EQ(core::get_file(dir / "missing", classes), nullptr);
}

TEST(SeFolder, DisplaysAWholeFolderInAGroup) {
  TempDir dir;
  dir.create_file("x/f", std::string(3000, 'x'));
  dir.create_file("y/f", std::string(3000, 'x'));
  auto x = std::make_shared<core::se::Folder>(dir / "x");
  auto y = std::make_shared<core::se::Folder>(dir / "y");
  core::Group group;
  group.add_match({x, y, 100});
  const DisplayInfo info = y->get_display_info(group, false);
  EXPECT_EQ(info.at("name"), "y");
  // The folder takes its size from the file inside it: 3000 / 1024 is 2.93, rounded up to 3.
  EXPECT_EQ(info.at("size"), "3");
  EXPECT_EQ(info.at("percentage"), "100");
  EXPECT_EQ(info.at("dupe_count"), "---");
  EXPECT_EQ(x->get_display_info(group, false).at("dupe_count"), "1");
}

} // namespace
