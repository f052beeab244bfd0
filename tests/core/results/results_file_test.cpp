/*
 * Covers saving results as XML and loading them back. Loading takes a factory that turns a path
 * into a file object: disk_file accepts only files that exist, any_file takes each path, and a
 * null answer makes the loader drop the file. Round trips are compared through Snapshot, a plain
 * copy of what the format keeps; damaged documents run from a table of texts with their expected
 * groups. Access rights are tested in a child process, and the last tests cover large groups of
 * equal files.
 */
#include "core/results/results_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <grp.h>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "core/matching/words.h"
#include "core/results/results.h"
#include "support/fake_results_owner.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using core::FilePtr;
using core::GroupPtr;
using testing_support::FakeApp;
using testing_support::LogCapture;
using testing_support::make_file;
using testing_support::make_group;
using testing_support::read_file;
using testing_support::TempDir;
using tscommon::Path;

// What the coordinator's factory does: a file object for a regular file that exists, read.
FilePtr disk_file(std::string_view path) {
  Path p(path);
  if (!core::File::can_handle(p))
    return nullptr;
  auto file = std::make_shared<core::File>(p);
  file->read_all_info({"size", "mtime"});
  return file;
}

// A file object for any path, without touching the disk.
FilePtr any_file(std::string_view path) {
  return make_file(std::string(path));
}

// Everything a results file keeps, by path: per group its files in order with their reference
// flag and mark, and its matches.
struct Snapshot {
  // Comparing these states checks the order of files as well, since they are kept in a vector.
  struct FileState {
    std::string path;
    bool is_ref;
    bool marked;
    std::string words;
    // Defaulting this operator also provides ==, which Snapshot's own comparison needs for its
    // vectors.
    auto operator<=>(const FileState&) const = default;
  };
  std::vector<std::vector<FileState>> files;
  // A set, because the order in which a group hands out its matches is of no interest. Which file
  // comes first within a match still counts.
  std::vector<std::set<std::tuple<std::string, std::string, int>>> matches;
  bool operator==(const Snapshot&) const = default;
};

// Flattens fields into one list, since the saved form does not keep their borders: {{"w1", "x"},
// {"y"}} and the plain list w1, x, y both give "w1|x|y|". Without this a loaded file could not
// equal the saved one.
std::string words_of(const core::File& file) {
  std::string out;
  for (const std::string& word : core::unpack_fields(file.words.value_or(core::WordList{})))
    out += word + "|";
  return out;
}

Snapshot snapshot(core::Results& results) {
  Snapshot s;
  for (const GroupPtr& group : results.groups()) {
    auto& files = s.files.emplace_back();
    for (const FilePtr& file : *group)
      files.push_back({file->path().str(), file->is_ref, results.is_marked(file), words_of(*file)});
    auto& matches = s.matches.emplace_back();
    group->for_each_match([&](const core::Match& m) {
      matches.insert({m.first->path().str(), m.second->path().str(), m.percentage});
    });
  }
  return s;
}

TEST(ResultsFile, RoundTripKeepsGroupsReferencesMarksAndPercentages) {
  // Pieces of names that the file must escape or carry as they are.
  const std::vector<std::string> pieces{"&", "<", ">", "\"", "'",    "\t",   "\n",  "\r",
                                        " ", "a", "Z", "é",  "日本", "\xff", "]]>", "&amp;"};
  for (unsigned seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Picks from 0 to n - 1; n must not be 0.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    TempDir dir;
    FakeApp app;
    std::vector<GroupPtr> groups;
    int count = 0;
    for (int g = 0; g < 20; ++g) {
      std::vector<FilePtr> members;
      // Two to five members, as a single file makes no group.
      const std::size_t size = 2 + pick(4);
      const bool ref_folder = pick(4) == 0;
      for (std::size_t i = 0; i < size; ++i) {
        std::string name;
        // One to four pieces. The list holds a byte that is not valid UTF-8 and an "&amp;" that
        // must come back as those five characters, not as "&".
        for (std::size_t p = 1 + pick(4); p > 0; --p)
          name += pieces[pick(pieces.size())];
        // The running number makes each name unique, even when the same pieces are drawn twice.
        name += std::to_string(count++);
        const bool is_ref = ref_folder && i == 0;
        // Real files are needed because loading goes through disk_file, which refuses a path where
        // nothing exists.
        auto file = disk_file(dir.create_file((is_ref ? "ref/" : "work/") + name, name).str());
        ASSERT_TRUE(file) << name;
        file->is_ref = is_ref;
        // A third of the files get words split into fields, the others a plain list.
        if (pick(3) == 0)
          file->words = core::FieldList{{"w" + std::to_string(pick(9)), "x"}, {"y"}};
        else
          file->words = core::WordList{"w" + std::to_string(pick(9))};
        members.push_back(file);
      }
      auto group = std::make_shared<core::Group>();
      // Each pair is matched, with 50 to 100 percent, since a group keeps only files matched with
      // all its members.
      for (std::size_t i = 0; i < size; ++i) {
        for (std::size_t j = i + 1; j < size; ++j)
          group->add_match({members[i], members[j], 50 + static_cast<int>(pick(51))});
      }
      groups.push_back(group);
    }
    app.results.set_groups(groups);
    // Half the seeds start with all duplicates marked; toggling about a third of them then gives
    // both marked and unmarked files to save.
    if (pick(2))
      app.results.mark_all();
    for (const FilePtr& dupe : app.results.dupes()) {
      if (pick(3) == 0)
        app.results.mark_toggle(dupe);
    }
    // Taken before saving, so a change that saving itself made to the results would show as a
    // difference.
    const Snapshot saved = snapshot(app.results);

    const Path file = dir / "results.fennikin";
    // The returned path is the one written to, which need not be the one asked for.
    EXPECT_EQ(core::save_to_xml(app.results, file), file);
    FakeApp loaded;
    core::load_from_xml(loaded.results, file, disk_file);
    // Just loaded, the results match their file, so there is nothing to save.
    EXPECT_FALSE(loaded.results.is_modified());
    const Snapshot read = snapshot(loaded.results);
    // Files without words come back with one empty word; every file here had words.
    EXPECT_EQ(read, saved);
    ASSERT_EQ(loaded.results.groups().size(), groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g)
      EXPECT_EQ(loaded.results.groups()[g]->percentage(), groups[g]->percentage());
  }
}

TEST(ResultsFile, OneLineOfXmlInTheGivenAttributeOrder) {
  TempDir dir;
  FakeApp app;
  // The tab and line feed must be written as character references: an XML reader turns raw ones in
  // an attribute into spaces.
  auto ref = make_file("/t/x & <y> \"z\"\t\né", 10, /*is_ref=*/true);
  ref->words = core::FieldList{{"one", "two"}, {"three"}};
  // Without words the attribute is written empty, not left out.
  auto dupe = make_file("/t/b", 10);
  app.results.set_groups({make_group({ref, dupe}, 87)});
  app.results.mark(dupe);
  // This filter hides the only group, yet the group has to appear in the saved text.
  app.results.apply_filter("nothing matches this");
  const Path written = core::save_to_xml(app.results, dir / "r.fennikin");
  EXPECT_EQ(read_file(written),
            "<results><group>"
            "<file path=\"/t/x &amp; &lt;y&gt; &quot;z&quot;&#09;&#10;é\" words=\"one,two,three\" "
            "is_ref=\"y\" marked=\"n\" />"
            "<file path=\"/t/b\" words=\"\" is_ref=\"n\" marked=\"y\" />"
            "<match first=\"0\" second=\"1\" percentage=\"87\" />"
            "</group></results>");
  // Saving clears the filter, so that every group is written.
  EXPECT_TRUE(app.results.filters().empty());
  EXPECT_FALSE(app.results.is_modified());
  EXPECT_EQ(core::format_results_xml({}), "<results />");
}

TEST(ResultsFile, SavingOntoAFolderWritesBesideIt) {
  TempDir dir;
  FakeApp app;
  app.results.set_groups({make_group({make_file("/t/a"), make_file("/t/b")})});
  dir.create_folder("out");
  // The folder's name is taken, so the file gets a numbered prefix; the second save finds [000]
  // taken as well and moves on to [001].
  EXPECT_EQ(core::save_to_xml(app.results, dir / "out"), dir / "[000] out");
  EXPECT_EQ(core::save_to_xml(app.results, dir / "out"), dir / "[001] out");
  EXPECT_TRUE((dir / "out").isdir());
  FakeApp loaded;
  core::load_from_xml(loaded.results, dir / "[001] out", any_file);
  EXPECT_EQ(loaded.results.groups().size(), 1u);
}

// Runs `body` in a child process, as the unprivileged user nobody when we are root (as CI is), so
// that access rights apply; answers its exit status.
int run_unprivileged(const std::function<int()>& body) {
  // The child works on a copy of the memory: what body changes in captured objects stays there,
  // and only the exit status and files on disk reach the parent.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The order matters: groups and group id go first, because a process that has given up the
    // root user may no longer change them. Status 99 tells a failed switch from a result of body.
    // _exit leaves without flushing output buffers inherited from the parent, which would print
    // their text twice.
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(99);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal gives -1, so a crash cannot pass for success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ResultsFile, AFileWeMayNotWriteIsKeptAndAFolderWeMayNotWriteFails) {
  // The folder is opened to other users, as the child could not reach the files inside it
  // otherwise.
  TempDir dir;
  ::chmod(dir.path().str().c_str(), 0755);
  FakeApp app;
  app.results.set_groups({make_group({make_file("/t/a"), make_file("/t/b")})});

  // Anyone may create files here, while the old file itself is read-only: a save must leave it
  // alone and can still write beside it.
  const Path open = dir.create_folder("open");
  ::chmod(open.str().c_str(), 0777);
  const Path old = dir.create_file("open/old.fennikin", "old");
  ::chmod(old.str().c_str(), 0444);
  // The comparison runs in the child and comes back as exit status 0 or 1.
  EXPECT_EQ(run_unprivileged([&] {
              return core::save_to_xml(app.results, old) == open / "[000] old.fennikin" ? 0 : 1;
            }),
            0);
  EXPECT_EQ(read_file(old), "old");
  FakeApp loaded;
  core::load_from_xml(loaded.results, open / "[000] old.fennikin", any_file);
  EXPECT_EQ(loaded.results.groups().size(), 1u);

  // Neither the named file nor a numbered one can be created here, so saving has to throw.
  const Path closed = dir.create_folder("closed");
  ::chmod(closed.str().c_str(), 0555);
  EXPECT_EQ(run_unprivileged([&] {
              try {
                core::save_to_xml(app.results, closed / "new.fennikin");
              } catch (const std::system_error&) {
                return 0;
              }
              return 1;
            }),
            0);
  // The failed save leaves nothing behind, not even a partly written file.
  EXPECT_TRUE(closed.listdir().empty());
}

// One damaged or unusual document and what loading makes of it. The default values let a row end
// after the last member it needs.
struct DamageCase {
  const char* what = "";
  // "$" stands for the fixture folder.
  std::string document = {};
  // The loaded groups, by names relative to the folder, reference first; empty with an error.
  std::vector<std::vector<std::string>> groups = {};
  std::vector<std::string> marked = {};
  // Part of the error's message when loading must fail.
  std::optional<std::string> error = {};
  // Whether the loader must log that it dropped something.
  bool logs_drop = false;
  // The group percentages, when the case is about them.
  std::vector<int> percentages = {};
};

// The folder is inserted unescaped, so its path must hold no character that XML treats specially.
std::string expand(const std::string& document, const std::string& folder) {
  std::string out;
  for (char c : document)
    c == '$' ? out += folder : out += c;
  return out;
}

std::string repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i)
    out += text;
  return out;
}

// The additional attributes must begin with a space, as they directly follow the closing quote of
// the path.
std::string file_element(const std::string& name, const std::string& extra = {}) {
  return "<file path=\"$/" + name + "\"" + extra + " />";
}

// The numbers are passed as text so that rows can write malformed ones, such as "5x" or an empty
// position.
std::string match_element(const std::string& first, const std::string& second,
                          const std::string& percentage) {
  return "<match first=\"" + first + "\" second=\"" + second + "\" percentage=\"" + percentage +
         "\" />";
}

TEST(ResultsFile, DamagedFilesKeepWhatCanBeRead) {
  TempDir dir;
  for (const char* name : {"a", "b", "c", "d", "real/e"})
    dir.create_file(name, name);
  // The target is relative to the link, so link/e and real/e name the same file.
  ASSERT_EQ(::symlink("real", (dir / "link").str().c_str()), 0);
  // An intact group that rows reuse to check that it survives damage after or around it.
  const std::string ab = "<group>" + file_element("a") + file_element("b") +
                         match_element("0", "1", "80") + "</group>";
  // Positions in a match count each file element of the group, usable or not: after two files
  // without a path, a and b are 2 and 3. A dropped file therefore must not shift the others. A
  // group left with one file disappears, as when a was already read in an earlier group and only c
  // remains.
  const DamageCase cases[] = {
      {"not XML", "hello, world", {}, {}, "No document element found"},
      {"empty", "", {}, {}, "No document element found"},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10), {}, {}, "No document element found"},
      {"XML of another kind",
       "<ignore_list>" + file_element("a") + "</ignore_list>",
       {},
       {},
       "not a results file"},
      {"damaged before its first group", "<results><grou", {}, {}, "start element tag"},
      {"results without groups", "<results />", {}, {}, std::nullopt},
      {"cut short in a path of the second group",
       // The cut path names another file that exists.
       "<results>" + ab + "<group>" + file_element("c") + "<file path=\"$/d",
       {{"a", "b"}},
       {},
       std::nullopt,
       true},
      {"groups at any depth under any root, unknown elements",
       "<archive><note>hi</note><box><group><x />" + file_element("a") + "<deeper>" +
           file_element("b") + "</deeper>" + match_element("0", "1", "70") +
           "</group></box></archive>",
       {{"a", "b"}},
       {},
       std::nullopt,
       false,
       {70}},
      {"a group inside a group: its files are the outer group's",
       "<results><group>" + file_element("a") + "<group>" + file_element("b") +
           match_element("0", "1", "80") + "</group>" + file_element("c") +
           match_element("0", "2", "80") + match_element("1", "2", "80") + "</group></results>",
       {{"a", "b", "c"}},
       {},
       std::nullopt,
       true,
       {80}},
      {"attributes in any order; of a repeated one the first counts",
       "<results><group><file marked=\"y\" is_ref=\"n\" words=\"w\" path=\"$/a\" />"
       "<file is_ref=\"n\" path=\"$/b\" marked=\"y\" path=\"$/c\" />"
       "<match percentage=\"70\" second=\"1\" first=\"0\" /></group></results>",
       {{"a", "b"}},
       {"b"},
       std::nullopt,
       false,
       {70}},
      {"elements nested deeper than a stack goes",
       "<results>" + repeat("<x>", 200'000) + ab + repeat("</x>", 200'000) + "</results>",
       {{"a", "b"}}},
      {"files without a path count in positions",
       "<results><group><file /><file path=\"\" />" + file_element("a") + file_element("b") +
           match_element("2", "3", "60") + "</group></results>",
       {{"a", "b"}},
       {},
       std::nullopt,
       true,
       {60}},
      {"malformed matches are dropped, the others kept",
       "<results><group>" + file_element("a") + file_element("gone") + file_element("b") +
           file_element("c") + match_element("0", "1", "90") + match_element("0", "9", "90") +
           match_element("-1", "2", "90") + match_element("0", "0", "90") +
           match_element("0", "3", "5x") + "<match first=\"0\" second=\"2\" />" +
           match_element("0", "2", "60") + match_element(" 2", "3", "65") +
           match_element("0", "3", "55") + "</group></results>",
       {{"a", "b", "c"}},
       {},
       std::nullopt,
       true,
       {57}},
      {"a group whose matches are all malformed is matched again by its words",
       "<results><group>" + file_element("a", " words=\"foo,bar\"") +
           file_element("b", " words=\"foo,bar\"") + match_element("x", "1", "50") +
           match_element("0", "", "50") + "</group></results>",
       {{"a", "b"}},
       {},
       std::nullopt,
       true,
       {100}},
      {"a file deleted since",
       "<results><group>" + file_element("a") + file_element("gone") + file_element("b") +
           match_element("0", "1", "80") + match_element("0", "2", "75") +
           match_element("1", "2", "90") + "</group></results>",
       {{"a", "b"}},
       {},
       std::nullopt,
       true,
       {75}},
      {"references first; a mark on a reference is ignored",
       "<results><group>" + file_element("a", " is_ref=\"n\" marked=\"y\"") +
           file_element("b", " marked=\"y\"") + file_element("c", " is_ref=\"y\" marked=\"y\"") +
           match_element("0", "1", "80") + match_element("0", "2", "80") +
           match_element("1", "2", "80") + "</group><group>" + file_element("d", " marked=\"y\"") +
           file_element("real/e", " marked=\"y\"") + match_element("0", "1", "80") +
           "</group></results>",
       {{"c", "a", "b"}, {"d", "real/e"}},
       {"a", "b", "real/e"}},
      {"equal files: references first, the others in their order",
       "<results><group>" + file_element("a") + file_element("b") +
           file_element("c", " is_ref=\"y\"") + match_element("0", "1", "100") +
           match_element("0", "2", "100") + match_element("1", "2", "100") + "</group></results>",
       {{"c", "a", "b"}},
       {},
       std::nullopt,
       false,
       {100}},
      {"a file named twice is one file",
       "<results><group>" + file_element("a") + file_element("a") + file_element("b") +
           match_element("0", "1", "100") + match_element("0", "2", "100") +
           match_element("1", "2", "100") + "</group><group>" + file_element("a") +
           file_element("c") + match_element("0", "1", "100") + "</group></results>",
       {{"a", "b"}},
       {},
       std::nullopt,
       true},
      {"a file spelled with extra slashes, dots or a trailing slash is one file",
       "<results><group>" + file_element("a") + file_element("/a") + file_element("real/../a") +
           file_element("./a/") + file_element("b") + match_element("0", "1", "100") +
           match_element("0", "2", "100") + match_element("0", "3", "100") +
           match_element("0", "4", "100") + "</group></results>",
       {{"a", "b"}},
       {},
       std::nullopt,
       true},
      {"a file reached through a linked folder is one file",
       "<results><group>" + file_element("real/e") + file_element("link/e") + file_element("c") +
           match_element("0", "1", "100") + match_element("0", "2", "100") +
           match_element("1", "2", "100") + "</group></results>",
       {{"real/e", "c"}},
       {},
       std::nullopt,
       true},
  };
  const std::string folder = dir.path().str();
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one name, so the previous document is removed first.
    const Path source = dir / "r.fennikin";
    if (source.exists())
      source.remove();
    dir.create_file("r.fennikin", expand(c.document, folder));
    FakeApp app;
    // Results from before the load, with a filter on them: a failed load must keep the group, a
    // successful one replaces it.
    const GroupPtr previous = make_group({make_file("/prev/1"), make_file("/prev/2")});
    app.results.set_groups({previous});
    app.results.apply_filter("prev");
    LogCapture log;
    if (c.error) {
      try {
        core::load_from_xml(app.results, source, disk_file);
        ADD_FAILURE() << "no error";
      } catch (const core::ResultsFileError& e) {
        // Only part of the message is compared, so the wording around it is free.
        EXPECT_NE(std::string(e.what()).find(*c.error), std::string::npos) << e.what();
      }
      // The results stay; only the filter is gone.
      EXPECT_EQ(app.results.groups(), std::vector<GroupPtr>{previous});
      EXPECT_TRUE(app.results.filters().empty());
      continue;
    }
    core::load_from_xml(app.results, source, disk_file);
    std::vector<std::vector<std::string>> groups;
    std::vector<std::string> marked;
    std::vector<int> percentages;
    for (const GroupPtr& group : app.results.groups()) {
      auto& names = groups.emplace_back();
      for (const FilePtr& file : *group) {
        // Cuts off the folder and the slash after it. Since the result must be plain "a", this
        // also shows that a path written with additional slashes or dots is given back in its
        // simple form.
        names.push_back(file->path().str().substr(folder.size() + 1));
        // Collected in group order. The first file of a group without reference folders is its
        // reference too, so the mark on d is ignored while that on real/e is kept.
        if (app.results.is_marked(file))
          marked.push_back(names.back());
      }
      // In the row with malformed matches, a keeps 60 with b and 55 with c. Their mean is 57.5,
      // which gives 57; the 65 between b and c does not count, as neither is the reference.
      percentages.push_back(group->percentage());
    }
    EXPECT_EQ(groups, c.groups);
    EXPECT_EQ(marked, c.marked);
    if (!c.percentages.empty()) {
      EXPECT_EQ(percentages, c.percentages);
    }
    // Checked both ways: a document that lost something must log a warning, and one read
    // completely must not.
    EXPECT_EQ(!log.warnings().empty(), c.logs_drop);
    EXPECT_FALSE(app.results.is_modified());
  }
}

// A results file converted to UTF-16 by an editor is read as the one it came from.
TEST(ResultsFile, AFileInUtf16LoadsAsItsUtf8Original) {
  TempDir dir;
  dir.create_file("a\xc3\xa9", "a");
  dir.create_file("b", "b");
  const std::string folder = dir.path().str();
  // The reference stands second in the document, so that its flag, not its position, has to put it
  // first.
  const std::string utf8 = expand("<results><group>" + file_element("a\xc3\xa9", " marked=\"y\"") +
                                      file_element("b", " is_ref=\"y\"") +
                                      match_element("0", "1", "90") + "</group></results>",
                                  folder);
  // Little-endian with its byte order mark; every character here is below U+10000.
  std::string utf16 = "\xff\xfe";
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    auto c = static_cast<unsigned char>(utf8[i]);
    unsigned code = c;
    // A lead byte takes the following byte with it: c3 a9 gives (3 << 6) | 0x29 = 0xe9, written as
    // e9 00. One- and two-byte sequences are handled, which is what these names need.
    if (c >= 0xc0) {
      code = ((c & 0x1fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3fu);
    }
    utf16 += static_cast<char>(code & 0xff);
    utf16 += static_cast<char>(code >> 8);
  }
  const Path source = dir.create_file("r.fennikin", utf16);
  FakeApp app;
  core::load_from_xml(app.results, source, disk_file);
  ASSERT_EQ(app.results.groups().size(), 1U);
  const core::Group& group = *app.results.groups().front();
  ASSERT_EQ(group.size(), 2U);
  EXPECT_EQ(group[0]->path().str(), folder + "/b");
  EXPECT_EQ(group[1]->path().str(), folder + "/a\xc3\xa9");
  EXPECT_TRUE(app.results.is_marked(group[1]));
  EXPECT_EQ(group.percentage(), 90);
}

TEST(ResultsFile, WhatIsNotAFileGivesAClearMessage) {
  TempDir dir;
  dir.create_folder("folder");
  const std::pair<const char*, const char*> cases[] = {
      {"folder", "folder"},
      {"missing.fennikin", "does not exist"},
  };
  for (const auto& [name, message] : cases) {
    FakeApp app;
    try {
      core::load_from_xml(app.results, dir / name, disk_file);
      ADD_FAILURE() << name;
    } catch (const core::ResultsFileError& e) {
      // Each message must name its own cause, so that a folder is not reported as absent.
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

TEST(ResultsFile, AFileWeMayNotReadGivesAClearMessage) {
  TempDir dir;
  ::chmod(dir.path().str().c_str(), 0755);
  // Mode 0200 allows the owner to write but not to read, so reading fails both for the nobody user
  // and for an ordinary user who owns the file.
  const Path secret = dir.create_file("secret.fennikin", "<results />");
  ::chmod(secret.str().c_str(), 0200);
  // Status 0 means the expected message, 2 another message and 1 no error at all.
  EXPECT_EQ(run_unprivileged([&] {
              FakeApp app;
              try {
                core::load_from_xml(app.results, secret, any_file);
              } catch (const core::ResultsFileError& e) {
                return std::string(e.what()).find("cannot be read") != std::string::npos ? 0 : 2;
              }
              return 1;
            }),
            0);
}

// The indexes of the folders and entries read grow as the file goes on; a repeat is still known
// at its end, through its folder's identity or, for a folder that is gone, by its text.
TEST(ResultsFile, AFileNamedAgainAfterManyFoldersIsStillOneFile) {
  TempDir dir;
  const std::string root = dir.path().str();
  // Even numbers create their folder on disk, odd ones give a path that does not exist, so both
  // ways of recognising a folder are used in turn.
  auto folder_of = [&](int g) {
    const std::string name = "f" + std::to_string(g);
    if (g % 2 == 1)
      return "/gone/" + name;
    dir.create_folder(name);
    return root + "/" + name;
  };
  std::string document = "<results>";
  for (int g = 0; g < 300; ++g) {
    const std::string folder = folder_of(g);
    document += "<group><file path=\"" + folder + "/a\" /><file path=\"" + folder + "/b\" />" +
                match_element("0", "1", "100") + "</group>";
  }
  // Each repeat beside a file not read before: the group goes only when the repeat is known.
  const std::string repeats[] = {root + "/f0//a", root + "/f298/../f2/b", "/gone/f1/b"};
  for (const std::string& repeat : repeats) {
    document += "<group><file path=\"" + repeat + "\" /><file path=\"" + repeat + ".new\" />" +
                match_element("0", "1", "100") + "</group>";
  }
  const Path source = dir.create_file("r.fennikin", document + "</results>");
  FakeApp app;
  // With any_file the files count as present, so a group can vanish only because its file was
  // recognised as a repeat.
  core::load_from_xml(app.results, source, any_file);
  // Recognised, a repeat leaves its ".new" neighbour alone and the group goes; each one missed
  // would raise the count above 300.
  EXPECT_EQ(app.results.groups().size(), 300u) << "the last groups name files read before";
}

TEST(ResultsFile, LoadingReportsProgressAndCanBeCancelled) {
  TempDir dir;
  std::string document = "<results>";
  for (int g = 0; g < 250; ++g) {
    const std::string n = std::to_string(g);
    document += "<group><file path=\"/g" + n + "/a\" /><file path=\"/g" + n + "/b\" />" +
                match_element("0", "1", "100") + "</group>";
  }
  const Path source = dir.create_file("r.fennikin", document + "</results>");

  FakeApp app;
  std::vector<int> reports;
  // The callback's result decides whether the job goes on; true continues it.
  tscommon::Job job(1, [&](int progress, std::string_view) {
    reports.push_back(progress);
    return true;
  });
  core::load_from_xml(app.results, source, any_file, job);
  EXPECT_EQ(app.results.groups().size(), 250u);
  // The start, every 100 groups, and the end.
  EXPECT_EQ(reports, (std::vector<int>{0, 40, 80, 100}));

  const GroupPtr previous = make_group({make_file("/prev/1"), make_file("/prev/2")});
  app.results.set_groups({previous});
  // Refuses the very first report, so the load stops by exception.
  tscommon::Job cancelled(1, [](int, std::string_view) { return false; });
  EXPECT_THROW(core::load_from_xml(app.results, source, any_file, cancelled),
               tscommon::JobCancelled);
  // The new groups are put in place only once loading is complete, so cancelling leaves the
  // earlier ones as they were.
  EXPECT_EQ(app.results.groups(), std::vector<GroupPtr>{previous});
}

} // namespace

TEST(ResultsFile, AGroupOfEqualFilesIsSavedWithAMatchOrTwoPerFileAndLoadsWhole) {
  // Large enough that a match for every pair (1.25 billion) would never be written.
  constexpr std::size_t MEMBERS = 50000;
  std::vector<FilePtr> members;
  for (std::size_t i = 0; i < MEMBERS; ++i)
    members.push_back(make_file("/equal/" + std::to_string(i)));
  // The group is created as one of equals and never holds its pairs one by one, which the saved
  // form has to respect.
  const std::string document = core::format_results_xml({core::Group::of_equals(members, 100)});
  std::size_t match_elements = 0;
  // Counts the match elements by their opening text, which cannot occur in the numbered paths.
  for (std::size_t at = document.find("<match"); at != std::string::npos;
       at = document.find("<match", at + 1))
    ++match_elements;
  EXPECT_LT(match_elements, 2 * MEMBERS);

  TempDir dir;
  const Path file = dir / "equal.fennikin";
  // The temporary stream is closed at the end of this statement, so the text is complete on disk
  // before it is read.
  std::ofstream(file.str()) << document;
  // The reference gone, a member gone, or all there: the others load as one group of equals.
  for (const std::string gone : {"/equal/0", "/equal/777", ""}) {
    SCOPED_TRACE("gone: " + gone);
    // The factory answers null for the chosen path, as if that file had been deleted. The empty
    // text equals no path, so in that round all files load.
    const core::LoadedResults loaded = core::read_results_file(
        file, [&](std::string_view path) { return path == gone ? nullptr : any_file(path); });
    ASSERT_EQ(loaded.groups.size(), 1U);
    const core::Group& group = *loaded.groups.front();
    EXPECT_EQ(group.size(), gone.empty() ? MEMBERS : MEMBERS - 1);
    // Still held as a group of equals, so dropping a file did not make the loader fall back to
    // single pairs.
    EXPECT_EQ(group.equals_percentage(), 100);
    // When the saved reference is gone, the next file in order takes its place.
    EXPECT_EQ(group.ref()->path().str(), gone == "/equal/0" ? "/equal/1" : "/equal/0");
  }
}

TEST(ResultsFile, MatchesAt100PercentThatLeaveAFileOutAreNotEquality) {
  // Four files, the last joined by nothing: the group is built match by match, as it always was,
  // and keeps only the files matched with every member.
  const std::string document = "<results><group>"
                               "<file path=\"/a\" /><file path=\"/b\" /><file path=\"/c\" />"
                               "<file path=\"/d\" />"
                               "<match first=\"0\" second=\"1\" percentage=\"100\" />"
                               "<match first=\"0\" second=\"2\" percentage=\"100\" />"
                               "<match first=\"1\" second=\"2\" percentage=\"100\" />"
                               "</group></results>";
  TempDir dir;
  const Path file = dir / "partial.fennikin";
  std::ofstream(file.str()) << document;
  const core::LoadedResults loaded = core::read_results_file(file, any_file);
  ASSERT_EQ(loaded.groups.size(), 1U);
  // The three matches cover all pairs among a, b and c; d has none and is left out.
  EXPECT_EQ(loaded.groups.front()->size(), 3U);
  // Even though each remaining pair is at 100, a group built from single matches carries no common
  // percentage of equality.
  EXPECT_FALSE(loaded.groups.front()->equals_percentage());
}
