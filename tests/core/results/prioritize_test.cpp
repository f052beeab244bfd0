/*
 * Checks which criteria a mode offers and how they reorder the files of a group. FakeApp supplies
 * the Results; Categories builds the categories over them and finds a criterion by its displayed
 * text. The chosen criteria are joined by core::combined_key and passed to Results::reprioritize,
 * after which the test reads the order back from the group. Audio properties come from generated
 * WAV files, picture dimensions from a stub class.
 */
#include "core/results/prioritize.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../me/audio_fixtures.h"
#include "core/me/music_file.h"
#include "support/fake_results_owner.h"
#include "support/temp_dir.h"

namespace {

using core::FilePtr;
using testing_support::make_group;

// The defaults let a table row name only what its criterion looks at.
struct Spec {
  std::string path;
  std::int64_t size = 100;
  double mtime = 0;
  bool is_ref = false;
};

FilePtr make(const Spec& spec) {
  auto file = std::make_shared<core::File>(tscommon::Path(spec.path));
  // Size and time are set directly, so the paths need not exist on disk.
  file->set_stat(spec.size, spec.mtime);
  file->is_ref = spec.is_ref;
  return file;
}

// Gives the group's own order, in which the reference comes first.
std::vector<std::string> paths_of(const core::Group& group) {
  std::vector<std::string> paths;
  for (const FilePtr& file : group)
    paths.push_back(file->path().str());
  return paths;
}

// The categories of a mode made over some results, and their criteria found by their texts.
class Categories {
public:
  // The categories go on reading the results after this call, as the filter checks below rely on,
  // so the results must outlive them.
  Categories(core::Results& results, const std::vector<core::CategoryFactory>& factories) {
    for (const core::CategoryFactory& make : factories)
      all_.push_back(make(results));
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& category : all_)
      out.push_back(category->display_name());
    return out;
  }
  // An unknown name throws and fails the test, rather than letting it pass on an empty list. The
  // reference is valid as long as this object.
  const core::CriterionCategory& named(const std::string& name) const {
    for (const auto& category : all_)
      if (category->display_name() == name)
        return *category;
    throw std::out_of_range(name);
  }
  // The text is the category with its value in brackets, such as "Kind (jpg)". The criterion is
  // returned by value, so it outlives the list it was found in.
  core::Criterion criterion(const std::string& display) const {
    for (const auto& category : all_)
      for (core::Criterion& criterion : category->criteria_list())
        if (criterion.display() == display)
          return criterion;
    throw std::out_of_range(display);
  }

private:
  std::vector<std::unique_ptr<core::CriterionCategory>> all_;
};

// Asks for the criteria afresh on each call, so the answer follows a filter applied in between.
std::vector<std::string> display_values(const core::CriterionCategory& category) {
  std::vector<std::string> out;
  for (const core::Criterion& criterion : category.criteria_list())
    out.push_back(criterion.display_value());
  return out;
}

TEST(Prioritization, EachStandardCriterionOrdersAGroup) {
  // Each row gives criteria, files and the resulting order. Files that a criterion does not tell
  // apart keep their order: with "Kind (jpg)", b.JPG and c.jpg both count as jpg whatever the
  // case, so they move ahead of a.png and b.JPG stays before c.jpg. Without criteria nothing
  // moves.
  const struct {
    std::vector<std::string> criteria;
    std::vector<Spec> files;
    std::vector<std::string> expected;
  } cases[] = {
      {{"Kind (jpg)"},
       {{"/m/a.png"}, {"/m/b.JPG"}, {"/m/c.jpg"}},
       {"/m/b.JPG", "/m/c.jpg", "/m/a.png"}},
      {{"Kind (None)"}, {{"/m/a.png"}, {"/m/b"}}, {"/m/b", "/m/a.png"}},
      // /ab is not inside /a; /a/b is.
      {{"Folder (/a)"},
       {{"/ab/x"}, {"/c/y"}, {"/a/b/z"}, {"/a/w"}},
       {"/a/b/z", "/a/w", "/ab/x", "/c/y"}},
      {{"Filename (Ends with number)"},
       {{"/m/track.mp3"}, {"/m/track 12 .mp3"}},
       {"/m/track 12 .mp3", "/m/track.mp3"}},
      {{"Filename (Doesn't end with number)"},
       {{"/m/track 12 .mp3"}, {"/m/track.mp3"}},
       {"/m/track.mp3", "/m/track 12 .mp3"}},
      // Only the last extension is dropped: "x.tar" is longer than "abcd".
      {{"Filename (Longest)"},
       {{"/m/abcd.gz"}, {"/m/x.tar.gz"}, {"/m/ab"}},
       {"/m/x.tar.gz", "/m/abcd.gz", "/m/ab"}},
      {{"Filename (Shortest)"},
       {{"/m/abcd.gz"}, {"/m/x.tar.gz"}, {"/m/ab"}},
       {"/m/ab", "/m/abcd.gz", "/m/x.tar.gz"}},
      {{"Size (Highest)"}, {{"/m/a", 10}, {"/m/b", 30}, {"/m/c", 20}}, {"/m/b", "/m/c", "/m/a"}},
      {{"Size (Lowest)"}, {{"/m/a", 10}, {"/m/b", 30}, {"/m/c", 5}}, {"/m/c", "/m/a", "/m/b"}},
      {{"Modification (Newest)"},
       {{"/m/a", 1, 100}, {"/m/b", 1, 300}, {"/m/c", 1, 200}},
       {"/m/b", "/m/c", "/m/a"}},
      {{"Modification (Oldest)"},
       {{"/m/a", 1, 100}, {"/m/b", 1, 300}, {"/m/c", 1, 50}},
       {"/m/c", "/m/a", "/m/b"}},
      // The first criterion decides, the second breaks its ties.
      {{"Kind (jpg)", "Modification (Newest)"},
       {{"/m/a.png", 1, 900}, {"/m/b.jpg", 1, 100}, {"/m/c.jpg", 1, 200}},
       {"/m/c.jpg", "/m/b.jpg", "/m/a.png"}},
      // A file of a Reference folder stays first whatever the criteria.
      {{"Size (Highest)"}, {{"/r/a", 1, 0, true}, {"/m/b", 50}}, {"/r/a", "/m/b"}},
      {{}, {{"/m/a", 10}, {"/m/b", 30}}, {"/m/a", "/m/b"}},
  };
  for (const auto& c : cases) {
    testing_support::FakeApp app;
    std::vector<FilePtr> files;
    for (const Spec& spec : c.files)
      files.push_back(make(spec));
    app.results.set_groups({make_group(files)});
    Categories categories(app.results, core::all_categories());
    std::vector<core::Criterion> criteria;
    // The order of the texts is kept, since the first criterion outranks the next.
    for (const std::string& display : c.criteria)
      criteria.push_back(categories.criterion(display));
    // Worked out before the call, because reprioritize reorders the group in place.
    const bool changed = c.expected != paths_of(*app.results.groups()[0]);
    // The return value counts the groups whose order changed: 0 for the row without criteria and
    // for the one whose reference is already first.
    EXPECT_EQ(app.results.reprioritize(core::combined_key(criteria)), changed ? 1u : 0u)
        << testing::PrintToString(c.criteria);
    EXPECT_EQ(paths_of(*app.results.groups()[0]), c.expected) << testing::PrintToString(c.criteria);
  }
}

TEST(Prioritization, ValueListsAreTheDistinctValuesOfTheVisibleGroupsAscending) {
  testing_support::FakeApp app;
  // Two groups whose values overlap: "PNG" and "png" must be listed once, and /a/v has no
  // extension, which shows as "None".
  app.results.set_groups(
      {make_group({make({"/a b/x.PNG"}), make({"/a/b/y.jpg"})}),
       make_group({make({"/a/z.png"}), make({"/hidden/w.gif"}), make({"/a/v"})})});
  Categories categories(app.results, core::all_categories());
  EXPECT_EQ(categories.names(),
            (std::vector<std::string>{"Kind", "Folder", "Filename", "Size", "Modification"}));
  EXPECT_EQ(display_values(categories.named("Kind")),
            (std::vector<std::string>{"None", "gif", "jpg", "png"}));
  // Component by component: "/a" and what lies in it before "/a b".
  EXPECT_EQ(display_values(categories.named("Folder")),
            (std::vector<std::string>{"/a", "/a/b", "/a b", "/hidden"}));
  EXPECT_EQ(display_values(categories.named("Filename")),
            (std::vector<std::string>{"Ends with number", "Doesn't end with number", "Longest",
                                      "Shortest"}));
  EXPECT_EQ(display_values(categories.named("Modification")),
            (std::vector<std::string>{"Newest", "Oldest"}));
  // A criterion is found by its full text but shows only the value inside the brackets.
  EXPECT_EQ(categories.criterion("Size (Lowest)").display_value(), "Lowest");

  // Each group has a file under /a/, so both stay visible; gif is listed although /hidden/w.gif
  // does not match the filter itself.
  app.results.apply_filter("/a/");
  EXPECT_EQ(display_values(categories.named("Kind")),
            (std::vector<std::string>{"None", "gif", "jpg", "png"}))
      << "every file of a visible group counts, the filter aside";
  app.results.apply_filter("");
  // Only /a/b/y.jpg matches, which leaves the first group visible. Its other file still counts,
  // hence png beside jpg.
  app.results.apply_filter("b/y");
  EXPECT_EQ(display_values(categories.named("Kind")), (std::vector<std::string>{"jpg", "png"}))
      << "the groups the filter hides do not";
}

TEST(Prioritization, MusicCategoriesOrderByTheAudioProperties) {
  testing_support::TempDir dir;
  using music_fixtures::wav;
  // 2 s at 8 kHz and 64 kb/s; 0.5 s at 16 kHz and 256 kb/s; 4 s at 11.025 kHz and 88.2 kb/s.
  auto a = std::make_shared<core::me::MusicFile>(dir.create_file("a.wav", wav(8000, 8, 16000)));
  // The third argument counts samples, not bytes: 8000 samples at 16000 per second last 0.5 s,
  // though they take 16000 bytes.
  auto b = std::make_shared<core::me::MusicFile>(dir.create_file("b.wav", wav(16000, 16, 8000)));
  auto c = std::make_shared<core::me::MusicFile>(dir.create_file("c.wav", wav(11025, 8, 44100)));
  testing_support::FakeApp app;
  app.results.set_groups({make_group({a, b, c})});
  Categories categories(app.results, core::music_categories());
  EXPECT_EQ(categories.names(),
            (std::vector<std::string>{"Kind", "Folder", "Filename", "Size", "Duration", "Bitrate",
                                      "Samplerate", "Modification"}));
  // The order by duration differs from the other two, so a category that read the length for a
  // rate, or the reverse, would fail.
  const struct {
    std::string criterion;
    std::vector<FilePtr> expected;
  } cases[] = {
      {"Duration (Highest)", {c, a, b}},   {"Duration (Lowest)", {b, a, c}},
      {"Bitrate (Highest)", {b, c, a}},    {"Bitrate (Lowest)", {a, c, b}},
      {"Samplerate (Highest)", {b, c, a}}, {"Samplerate (Lowest)", {a, c, b}},
  };
  // The rows run on one group, each starting from the order the previous one left. The values are
  // all distinct, so that starting order cannot influence the result.
  for (const auto& [criterion, expected] : cases) {
    app.results.reprioritize(core::combined_key({categories.criterion(criterion)}));
    const core::Group& group = *app.results.groups()[0];
    EXPECT_EQ(std::vector<FilePtr>(group.begin(), group.end()), expected) << criterion;
  }
}

// A picture of known dimensions, without a file to decode.
class SizedPicture : public core::File {
public:
  SizedPicture(const std::string& path, int width, int height)
      : core::File(tscommon::Path(path)), width_(width), height_(height) {}
  // Answers the width and height as a list, which compares its first element before its second;
  // other fields go to the base class.
  tscommon::SortValue info_value(std::string_view field) override {
    if (field == "dimensions")
      return std::vector<tscommon::SortValue>{width_, height_};
    return core::File::info_value(field);
  }

private:
  int width_;
  int height_;
};

TEST(Prioritization, PictureDimensionsCompareTheWidthFirst) {
  // wide and big share the width 800, so the height has to separate them, 600 against 100. tall
  // has the greatest height and would lead if heights were compared first.
  const auto wide = std::make_shared<SizedPicture>("/p/wide.jpg", 800, 100);
  const auto tall = std::make_shared<SizedPicture>("/p/tall.jpg", 100, 800);
  const auto big = std::make_shared<SizedPicture>("/p/big.jpg", 800, 600);
  // The size and time are given here because no such files exist to read them from.
  for (const auto& file : {wide, tall, big})
    file->set_stat(100, 0);
  testing_support::FakeApp app;
  app.results.set_groups({make_group({tall, wide, big})});
  Categories categories(app.results, core::picture_categories());
  EXPECT_EQ(categories.names(), (std::vector<std::string>{"Kind", "Folder", "Filename", "Size",
                                                          "Dimensions", "Modification"}));
  // The second row is the exact reverse of the first: the height breaks the tie of equal widths in
  // the same direction as the main order.
  const struct {
    std::string criterion;
    std::vector<FilePtr> expected;
  } cases[] = {
      {"Dimensions (Highest)", {big, wide, tall}},
      {"Dimensions (Lowest)", {tall, wide, big}},
  };
  for (const auto& [criterion, expected] : cases) {
    app.results.reprioritize(core::combined_key({categories.criterion(criterion)}));
    const core::Group& group = *app.results.groups()[0];
    EXPECT_EQ(std::vector<FilePtr>(group.begin(), group.end()), expected) << criterion;
  }
}

} // namespace
