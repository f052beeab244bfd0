/*
 * Checks how duplicate groups are marked, filtered, sorted, re-referenced and removed, often by
 * comparing the one-line statistics text with an expected one. The fixture builds three small
 * groups and hands them to `set_groups`; each test then calls operations on `results` and reads
 * back the visible groups, duplicates and marks. Marks, filters and the chosen sort persist
 * between calls, so steps inside a test build on one another and can't be reordered freely. The
 * last test drives random operations and compares the statistics with an independent recount after
 * every step.
 */
#include "core/results/results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "core/files/fs_error.h"
#include "core/text/text.h"
#include "support/fake_results_owner.h"
#include "tscommon/format.h"

namespace {

using core::FilePtr;
using core::GroupPtr;
using testing_support::FakeApp;
using testing_support::make_file;
using testing_support::make_group;

// Sizes pass through `tscommon::format_size` here, so comparisons using this helper pin down
// counts and sums. The exact number format is pinned by the tests that spell the whole text out as
// a literal.
std::string line(std::size_t marked, std::size_t total, std::int64_t marked_size,
                 std::int64_t total_size, const std::string& filters = {}) {
  std::string text = std::to_string(marked) + " / " + std::to_string(total) + " (" +
                     tscommon::format_size(static_cast<double>(marked_size), 2) + " / " +
                     tscommon::format_size(static_cast<double>(total_size), 2) +
                     ") duplicates marked.";
  // `filters` must arrive already joined with " --> " when several are in force, as in "MUSIC -->
  // b".
  return filters.empty() ? text : text + " filter: " + filters;
}

// Keeps the order of the list but drops identity: two files with the same name look alike in the
// result, so a test with equal names has to compare pointers as well.
std::vector<std::string> names(const std::vector<FilePtr>& files) {
  std::vector<std::string> out;
  for (const FilePtr& file : files)
    out.emplace_back(file->name());
  return out;
}

// Three groups: [a1 a2 a3], [b1 b2], and [R1 r2 c3] whose reference lies in a Reference folder.
class ResultsTest : public testing::Test {
protected:
  // Runs before each test, so reference swaps and removals in one test don't reach the next. The
  // markable files are a2, a3, b2 and c3, with 200 + 30 + 500 + 8 = 738, the total that recurs
  // below. Every subset of those four sizes has its own sum, so a marked size tells which files
  // are marked.
  void SetUp() override {
    a1 = make_file("/music/a1", 1000);
    a2 = make_file("/music/a2", 200);
    a3 = make_file("/photos/a3", 30);
    b1 = make_file("/music/b1", 4000);
    b2 = make_file("/photos/b2", 500);
    R1 = make_file("/ref/R1", 60, /*is_ref=*/true);
    r2 = make_file("/ref/r2", 7, /*is_ref=*/true);
    c3 = make_file("/photos/c3", 8);
    ga = make_group({a1, a2, a3}, 90);
    gb = make_group({b1, b2}, 80);
    gc = make_group({R1, r2, c3}, 100);
    app.results.set_groups({ga, gb, gc});
  }

  FakeApp app;
  // Members are initialised in declaration order, so `app` has to stay above this reference into
  // it.
  core::Results& results = app.results;
  FilePtr a1, a2, a3, b1, b2, R1, r2, c3;
  GroupPtr ga, gb, gc;
};

TEST_F(ResultsTest, OnlyDuplicatesOutsideReferenceFoldersAreMarkable) {
  EXPECT_TRUE(results.is_modified());
  // The lookup takes raw pointers and covers references as well as duplicates; a file in no group
  // gives null.
  EXPECT_EQ(results.get_group_of_duplicate(a3.get()), ga);
  EXPECT_EQ(results.get_group_of_duplicate(R1.get()), gc);
  EXPECT_EQ(results.get_group_of_duplicate(make_file("/elsewhere").get()), nullptr);
  // r2 is listed because it isn't its group's reference, yet it can't be marked since it lies in a
  // Reference folder. Hence five names here but a total of 4 in the statistics.
  EXPECT_EQ(names(results.dupes()), (std::vector<std::string>{"a2", "a3", "b2", "r2", "c3"}));
  for (const FilePtr& file : {a1, b1, R1, r2, make_file("/x")})
    EXPECT_FALSE(results.mark(file)) << file->path();
  EXPECT_EQ(results.stat_line(), line(0, 4, 0, 738));

  results.mark_all();
  // From here the stored set holds the exceptions: a file counts as marked when it is absent from
  // the set. `unmark(a2)` below therefore adds a2 to it.
  EXPECT_TRUE(results.mark_inverted()) << "without a filter the set's flag flips, no file visited";
  EXPECT_TRUE(results.is_marked(c3));
  // a1 and r2 aren't in the stored set either, so under inverted marks they would read as marked
  // unless markability were checked too.
  EXPECT_FALSE(results.is_marked(a1));
  EXPECT_FALSE(results.is_marked(r2));
  EXPECT_EQ(results.stat_line(), line(4, 4, 738, 738));
  results.unmark(a2);
  EXPECT_EQ(results.stat_line(), line(3, 4, 538, 738));
  // Only a2 was unmarked, so inverting leaves it as the single marked file: 1 of 4, 200 of 738.
  results.mark_invert();
  EXPECT_EQ(results.stat_line(), line(1, 4, 200, 738));
  results.mark_none();
  EXPECT_EQ(results.stat_line(), line(0, 4, 0, 738));

  results.set_groups({});
  // An empty result has nothing to save, so it reports itself as unmodified, unlike the filled one
  // above.
  EXPECT_FALSE(results.is_modified());
  EXPECT_TRUE(results.dupes().empty());
  EXPECT_EQ(results.stat_line(), line(0, 0, 0, 0));
}

TEST(Results, StatLineExample) {
  FakeApp app;
  std::vector<FilePtr> dupes;
  std::vector<GroupPtr> groups;
  // The sizes add up to 10240 bytes, exactly 10.00 KB at 1024 bytes each. The two marked files
  // give 1234 bytes, about 1.205 KB, shown as 1.21.
  for (std::int64_t size : {1000, 234, 3006, 3000, 3000}) {
    dupes.push_back(make_file("/d/" + std::to_string(dupes.size()), size));
    groups.push_back(make_group({make_file("/r/" + std::to_string(dupes.size())), dupes.back()}));
  }
  app.results.set_groups(groups);
  app.results.mark(dupes[0]);
  app.results.mark(dupes[1]);
  EXPECT_EQ(app.results.stat_line(), "2 / 5 (1.21 KB / 10.00 KB) duplicates marked.");
}

TEST_F(ResultsTest, FiltersNarrowTheVisibleFilesCaseInsensitively) {
  results.apply_filter("MUSIC");
  // A group stays visible when any of its files matches, the reference included: gb is kept for b1
  // although its only duplicate, b2, is hidden. The count below therefore covers a2 alone.
  EXPECT_EQ(results.groups(), (std::vector<GroupPtr>{ga, gb}));
  EXPECT_EQ(names(results.dupes()), (std::vector<std::string>{"a2"}));
  EXPECT_FALSE(results.is_markable(a3)) << "hidden by the filter";
  EXPECT_EQ(results.stat_line(), line(0, 1, 0, 200, "MUSIC"));

  // A second filter narrows the first instead of replacing it, so a file must match both. b1 is
  // the only one that does, and being a reference it adds nothing to the totals.
  results.apply_filter("b");
  EXPECT_EQ(results.groups(), (std::vector<GroupPtr>{gb}));
  EXPECT_TRUE(results.dupes().empty()) << "b2 is not under /music";
  EXPECT_EQ(results.stat_line(), line(0, 0, 0, 0, "MUSIC --> b"));

  // A text that does not compile changes nothing.
  results.apply_filter("a[");
  EXPECT_EQ(results.filters(), (std::vector<std::string>{"MUSIC", "b"}));
  EXPECT_EQ(results.groups(), (std::vector<GroupPtr>{gb}));
  EXPECT_EQ(results.stat_line(), line(0, 0, 0, 0, "MUSIC --> b"));

  results.apply_filter("");
  // Clearing drops the whole stack of filters at once, not just the last one, and the full totals
  // return.
  EXPECT_TRUE(results.filters().empty());
  EXPECT_EQ(results.groups().size(), 3u);
  EXPECT_EQ(results.stat_line(), line(0, 4, 0, 738));
}

TEST_F(ResultsTest, AFilterThatMatchesNothingShowsNothing) {
  results.apply_filter("nowhere");
  EXPECT_TRUE(results.groups().empty());
  EXPECT_TRUE(results.dupes().empty());
  EXPECT_EQ(results.stat_line(), "0 / 0 (0.00 B / 0.00 B) duplicates marked. filter: nowhere");
}

TEST_F(ResultsTest, MarkingUnderAFilterLeavesHiddenMarksAlone) {
  results.mark_all();
  results.apply_filter("photos");
  // Every visible markable duplicate is marked, and only those count.
  EXPECT_EQ(results.stat_line(), line(3, 3, 538, 538, "photos"));
  // With a filter in force, bulk operations reach visible files only: a3, b2 and c3 lose their
  // marks while a2 keeps its own.
  results.mark_none();
  EXPECT_EQ(results.stat_line(), line(0, 3, 0, 538, "photos"));
  results.mark_invert();
  results.unmark(b2);
  EXPECT_EQ(results.stat_line(), line(2, 3, 38, 538, "photos"));
  results.apply_filter("");
  // a2 was hidden, so it kept the mark that marking everything gave it.
  EXPECT_TRUE(results.is_marked(a2));
  EXPECT_FALSE(results.is_marked(b2));
  // a2, a3 and c3 are marked: 200 + 30 + 8 = 238.
  EXPECT_EQ(results.stat_line(), line(3, 4, 238, 738));
}

TEST_F(ResultsTest, NewGroupsClearMarksAndTakeTheFilterInForce) {
  results.mark(a2);
  results.apply_filter("photos");
  results.mark_all();
  auto d1 = make_file("/music/d1", 10);
  auto d2 = make_file("/photos/d2", 20);
  auto e1 = make_file("/music/e1", 30);
  auto e2 = make_file("/music/e2", 40);
  // The filter outlives the old groups and is applied to the new ones. Only d2 (20 bytes) is a
  // visible duplicate, and the second group has no file under /photos, so it is hidden.
  results.set_groups({make_group({d1, d2}), make_group({e1, e2})});
  EXPECT_EQ(results.filters(), (std::vector<std::string>{"photos"}));
  EXPECT_EQ(results.groups().size(), 1u);
  EXPECT_EQ(results.stat_line(), line(0, 1, 0, 20, "photos"));
  EXPECT_FALSE(results.is_marked(a2));
}

TEST_F(ResultsTest, MakeRefSwapsTheReferenceAndKeepsTheTotals) {
  results.mark(a2);
  results.mark_invert(); // a3, b2 and c3 marked; a2 stored
  // a3 (30) leaves the duplicates and a1 (1000) joins them, so the total goes from 738 to 1708.
  // The marked files are then a1, b2 and c3, 1508 bytes, with a2 still the stored exception.
  ASSERT_TRUE(results.make_ref(a3));
  EXPECT_EQ(ga->ref(), a3);
  EXPECT_FALSE(results.is_marked(a3));
  // The former reference is a duplicate now, and under inverted marks it is marked at once.
  EXPECT_TRUE(results.is_marked(a1));
  EXPECT_EQ(names(results.dupes()), (std::vector<std::string>{"a1", "a2", "b2", "r2", "c3"}));
  EXPECT_EQ(results.stat_line(), line(3, 4, 1508, 1708));

  // A group whose reference lies in a Reference folder keeps it.
  EXPECT_FALSE(results.make_ref(c3));
  EXPECT_EQ(gc->ref(), R1);
  EXPECT_FALSE(results.make_ref(make_file("/nowhere")));
  EXPECT_EQ(results.stat_line(), line(3, 4, 1508, 1708));
}

TEST_F(ResultsTest, RemovingDuplicatesDropsGroupsLeftWithoutDuplicates) {
  // Clears the flag raised by `set_groups`, so the true value checked further down has to come
  // from the calls after this one.
  results.set_modified(false);
  results.mark(b2);
  results.mark(a2);
  // a1 is a reference and the last file is unknown; both are passed over without stopping the
  // rest. gb loses its only duplicate and is dropped, which takes b1 out of the lookup too.
  results.remove_duplicates({b2, a2, a1, make_file("/nowhere")});
  EXPECT_EQ(results.groups(), (std::vector<GroupPtr>{ga, gc}));
  EXPECT_EQ(results.get_group_of_duplicate(b1.get()), nullptr);
  EXPECT_EQ(results.get_group_of_duplicate(b2.get()), nullptr);
  EXPECT_EQ(ga->ordered(), (std::vector<FilePtr>{a1, a3}));
  // Matches of a2 are gone; a1-a3 stays.
  ASSERT_EQ(ga->matches().size(), 1u);
  EXPECT_EQ(ga->matches().begin()->second, a3);
  EXPECT_TRUE(results.is_modified());
  // The marks of a2 and b2 went with the files. What remains markable is a3 and c3, 30 + 8 = 38.
  EXPECT_EQ(results.stat_line(), line(0, 2, 0, 38));

  // Only Reference-folder files would remain: the group goes, and its files leave the lookup.
  results.remove_duplicates({c3});
  EXPECT_EQ(results.groups(), (std::vector<GroupPtr>{ga}));
  EXPECT_EQ(results.get_group_of_duplicate(R1.get()), nullptr);
  EXPECT_EQ(results.get_group_of_duplicate(r2.get()), nullptr);
  results.remove_duplicates({a3});
  EXPECT_TRUE(results.groups().empty());
  // Once the last group is gone the modified flag reads false, even though removals have just
  // happened.
  EXPECT_FALSE(results.is_modified());
  EXPECT_EQ(results.stat_line(), line(0, 0, 0, 0));
}

TEST_F(ResultsTest, PerformOnMarkedKeepsFailedFilesMarked) {
  results.mark_all();
  results.unmark(c3);
  std::vector<std::string> seen;
  // The callback sees marked files in list order. `std::system_error` and `core::OperationError`
  // are each recorded as a problem and the loop goes on, so b2 is still tried after a3 fails. Only
  // a2, which succeeded, is removed.
  results.perform_on_marked(
      [&](const FilePtr& file) {
        seen.emplace_back(file->name());
        if (file == a3)
          throw std::system_error(EACCES, std::generic_category(), "a3");
        if (file == b2)
          throw core::OperationError(*file);
      },
      /*remove_from_results=*/true);
  EXPECT_EQ(seen, (std::vector<std::string>{"a2", "a3", "b2"}));
  ASSERT_EQ(results.problems().size(), 2u);
  EXPECT_EQ(results.problems()[0].file, a3);
  EXPECT_NE(results.problems()[0].message.find("Permission denied"), std::string::npos);
  EXPECT_EQ(results.problems()[1].file, b2);
  EXPECT_EQ(names(results.dupes()), (std::vector<std::string>{"a3", "b2", "r2", "c3"}));
  EXPECT_TRUE(results.is_marked(a3));
  EXPECT_TRUE(results.is_marked(b2));
  EXPECT_EQ(results.mark_count(), 2u);

  // Other errors end the call; the file stays.
  EXPECT_THROW(
      results.perform_on_marked([](const FilePtr&) { throw std::logic_error("bug"); }, true),
      std::logic_error);
  // The callback throws on the first marked file, so no file was completed and none may be
  // removed.
  EXPECT_EQ(results.dupes().size(), 4u);
}

TEST_F(ResultsTest, SortsAreStableInBothDirections) {
  auto x1 = make_file("/x/x1", 5);
  auto x2 = make_file("/x/x2", 300);
  auto x3 = make_file("/x/x3", 200);
  auto x4 = make_file("/x/x4", 200);
  results.set_groups({ga, gb, make_group({x1, x2, x3, x4})});
  results.sort_dupes("size");
  EXPECT_EQ(names(results.dupes()), (std::vector<std::string>{"a3", "a2", "x3", "x4", "x2", "b2"}));
  // Descending isn't the ascending list reversed: a2, x3 and x4 are all 200 bytes and keep that
  // order both ways, where a plain reversal would give x4, x3, a2.
  results.sort_dupes("size", /*ascending=*/false);
  EXPECT_EQ(names(results.dupes()), (std::vector<std::string>{"b2", "x2", "a2", "x3", "x4", "a3"}));
  // The remembered sort survives a rebuild of the list.
  results.mark(a3);
  results.mark(x4);
  // Rebuilds the duplicate list, now with a1 in place of a2. At 1000 bytes a1 lands first under
  // the remembered descending size sort.
  results.make_ref(a2);
  EXPECT_EQ(names(results.dupes()), (std::vector<std::string>{"a1", "b2", "x2", "x3", "x4", "a3"}));
  // Marked first when descending; the others keep their order.
  results.sort_dupes("marked", false);
  // Each sort starts from the current order, so x4 stays ahead of a3 among the marked files.
  EXPECT_EQ(names(results.dupes()), (std::vector<std::string>{"x4", "a3", "a1", "b2", "x2", "x3"}));

  results.sort_groups("dupe_count", false);
  EXPECT_EQ(
      names({results.groups()[0]->ref(), results.groups()[1]->ref(), results.groups()[2]->ref()}),
      (std::vector<std::string>{"x1", "a2", "b1"}));
  // Applied again to the full list once a filter is cleared.
  results.sort_groups("size");
  results.apply_filter("x");
  // Sorting while a filter hides groups must still be remembered for the hidden ones, or clearing
  // the filter would bring back the ascending order.
  results.sort_groups("size", false);
  results.apply_filter("");
  EXPECT_EQ(
      names({results.groups()[0]->ref(), results.groups()[1]->ref(), results.groups()[2]->ref()}),
      (std::vector<std::string>{"b1", "a2", "x1"}));
}

// Filters skip sorting groups that are already in order: a change of a group's key must still
// reorder them, filtered or not.
TEST_F(ResultsTest, FiltersKeepTheGroupSortAfterKeysChange) {
  auto refs = [&] {
    std::vector<FilePtr> out;
    for (const GroupPtr& group : results.groups())
      out.push_back(group->ref());
    return names(out);
  };
  results.sort_groups("size");
  ASSERT_EQ(refs(), (std::vector<std::string>{"R1", "a1", "b1"}));
  // The group's size key is that of its reference, so this swap changes it from 1000 to 30 and
  // moves the group ahead of R1 at 60. The filter "/" matches every path, which isolates the
  // reordering from any hiding.
  results.make_ref(a3);
  results.apply_filter("/");
  EXPECT_EQ(refs(), (std::vector<std::string>{"a3", "R1", "b1"}));
  results.apply_filter("");
  EXPECT_EQ(refs(), (std::vector<std::string>{"a3", "R1", "b1"}));
  // Marks change a sort by marks without the results' knowing.
  results.sort_groups("marked", /*ascending=*/false);
  results.mark(b2);
  results.apply_filter("");
  EXPECT_EQ(refs(), (std::vector<std::string>{"b1", "a3", "R1"}));
  // All three groups have a file under /photos, so only the order can change: those of b1 and R1
  // now hold a mark each and precede the unmarked one.
  results.mark(c3);
  results.apply_filter("photos");
  EXPECT_EQ(refs(), (std::vector<std::string>{"b1", "R1", "a3"}));
}

TEST_F(ResultsTest, DeltaSortPutsDuplicatesThatDifferFromTheirReferenceFirst) {
  auto ref = make_file("/d/same.txt", 100);
  auto same = make_file("/e/same.txt", 100);
  auto other = make_file("/f/other.txt", 150);
  auto small = make_file("/g/same.txt", 50);
  app.rules.delta_columns = {"size"};
  results.set_groups({make_group({ref, same, other, small})});
  // "name" is no delta column: files whose name differs from the reference's come first.
  results.sort_dupes("name", true, /*delta=*/true);
  EXPECT_EQ(names(results.dupes()),
            (std::vector<std::string>{"other.txt", "same.txt", "same.txt"}));
  EXPECT_EQ(results.dupes()[1], same);
  // "size" is one: sorted by the difference from the reference.
  results.sort_dupes("size", true, true);
  EXPECT_EQ(results.dupes(), (std::vector<FilePtr>{small, same, other}));
  // Folders compare by component in the Standard mode and as lower-case text in the others.
  auto upper = make_file("/Z/a", 1);
  auto lower = make_file("/a b/a", 1);
  results.set_groups({make_group({make_file("/r/a"), upper, lower})});
  // Compared as they are, "Z" sorts before "a b" because upper-case letters have lower codes; in
  // lower case "/z" comes after "/a b", which reverses the pair.
  results.sort_dupes("folder_path");
  EXPECT_EQ(results.dupes(), (std::vector<FilePtr>{upper, lower}));
  app.rules.folder_path_as_text = true;
  results.sort_dupes("folder_path");
  EXPECT_EQ(results.dupes(), (std::vector<FilePtr>{lower, upper}));
}

// What the statistics line must say, counted from scratch over every file.
std::string recount(core::Results& results, const std::vector<FilePtr>& files) {
  std::size_t marked = 0, total = 0;
  std::int64_t marked_size = 0, total_size = 0;
  for (const FilePtr& file : files) {
    const GroupPtr group = results.get_group_of_duplicate(file.get());
    if (!group || group->ref() == file || file->is_ref)
      continue;
    bool visible = true;
    // Every filter must be found in the path, ignoring case. This is a plain substring search, so
    // it agrees with the results only for filter texts without special pattern characters.
    for (const std::string& filter : results.filters())
      visible = visible && core::to_lower(file->path().str()).find(core::to_lower(filter)) !=
                               std::string::npos;
    if (!visible)
      continue;
    ++total;
    total_size += file->size();
    if (results.is_marked(file)) {
      ++marked;
      marked_size += file->size();
    }
  }
  std::string filters;
  for (const std::string& filter : results.filters())
    filters += (filters.empty() ? "" : " --> ") + filter;
  return line(marked, total, marked_size, total_size, filters);
}

TEST(Results, StatLineEqualsARecountAfterRandomChanges) {
  // "[" doesn't compile and so never enters the filter list, "e" matches every generated path
  // through "name", and "zzz" matches none.
  const std::vector<std::string> filter_texts{"", "", "keep", "DIR1", "name2", "e", "[", "zzz"};
  for (unsigned seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // The seed fixes the generator's sequence, and the trace and step number in a failure message
    // say where to look.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    FakeApp app;
    core::Results& results = app.results;
    std::vector<FilePtr> files;
    // Appends to `files` without clearing it, so after a refill later steps also act on files no
    // longer in the results, which the operations must tolerate. Using the running count in the
    // name keeps paths unique.
    auto fill = [&] {
      std::vector<GroupPtr> groups;
      for (int g = 0; g < 12; ++g) {
        std::vector<FilePtr> members;
        const std::size_t count = 2 + pick(4);
        // Reference-folder files come first; some groups have such a duplicate too.
        const std::size_t ref_files = pick(5) == 0 ? 1 + pick(2) : 0;
        for (std::size_t i = 0; i < count; ++i) {
          const bool is_ref = i < ref_files;
          const std::string path = "/dir" + std::to_string(pick(3)) + (pick(2) ? "/keep" : "") +
                                   "/name" + std::to_string(files.size());
          files.push_back(make_file(path, static_cast<std::int64_t>(pick(5000)), is_ref));
          members.push_back(files.back());
        }
        groups.push_back(make_group(members, 50 + static_cast<int>(pick(51))));
      }
      results.set_groups(groups);
    };
    fill();
    for (int step = 0; step < 150; ++step) {
      // A reference into `files`: a refill in the default case can reallocate the vector, so
      // `file` must not be used after the switch.
      const FilePtr& file = files[pick(files.size())];
      switch (pick(12)) {
      case 0:
        results.mark(file);
        break;
      case 1:
        results.unmark(file);
        break;
      case 2:
        results.mark_toggle(file);
        break;
      case 3:
        results.mark_all();
        break;
      case 4:
        results.mark_none();
        break;
      case 5:
        results.mark_invert();
        break;
      case 6:
        results.apply_filter(filter_texts[pick(filter_texts.size())]);
        break;
      case 7:
        results.make_ref(file);
        break;
      case 8:
        results.remove_duplicates({file, files[pick(files.size())]});
        break;
      case 9:
        // About a third of the sizes divide by 3 and fail, so both outcomes mix in one call; those
        // files stay marked and listed whether or not removal was asked for.
        results.perform_on_marked(
            [](const FilePtr& f) {
              if (f->size() % 3 == 0)
                throw std::system_error(EIO, std::generic_category(), "io");
            },
            pick(2) == 0);
        break;
      case 10:
        results.sort_dupes(pick(2) ? "size" : "marked", pick(2) == 0);
        break;
      default:
        // One step in twelve gets here and one in ten of those refills, roughly once in 120 steps,
        // leaving long runs of changes on the same groups.
        if (pick(10) == 0)
          fill();
      }
      ASSERT_EQ(results.stat_line(), recount(results, files)) << "step " << step;
    }
  }
}

} // namespace
