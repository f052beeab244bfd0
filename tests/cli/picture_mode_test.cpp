/*
 * Runs the built command-line program as a child process on small fixture pictures and checks its
 * exit status, its report and its warnings. A test copies fixtures into a temporary tree and scans
 * it, and groups_of then reduces the text report to sorted lists of known names that can be
 * compared directly. The scanned tree and the scratch folder are separate, so captured output, the
 * picture cache and a copied program never become input of a scan. Scans within one test share the
 * cache file, so a later scan may meet what an earlier one stored.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

#include "support/temp_dir.h"

// POSIX leaves it to the program to declare this variable; run_headless builds the child's
// environment from it.
extern char** environ;

namespace {

using testing_support::read_file;
using testing_support::TempDir;

// The macro must expand to a string literal, because it is joined to the suffix at compile time.
const std::string PICTURES = FENNIKIN_TEST_DATA "/pictures";

// The status stays -1 both when the program could not be started and when a signal ended it, so a
// check for 0 or 1 fails in either case.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the real fennikin-cli without a display: no X11 or Wayland server and a platform plugin
// that does not exist, so that any need of one would end the run.
Outcome run_headless(const TempDir& scratch, std::vector<std::string> args,
                     const std::string& program = FENNIKIN_CLI) {
  const std::string out_path = (scratch / "stdout.txt").str();
  const std::string err_path = (scratch / "stderr.txt").str();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Output goes to files instead of pipes: the parent waits for the end before it reads, and a
  // child blocked on a full pipe would never get there. Truncating drops the output of an earlier
  // run in the same scratch folder.
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // The program's path becomes argv[0]. It has to go in before the pointers below are taken, since
  // inserting moves the strings.
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& arg : args)
    argv.push_back(arg.data());
  // posix_spawn finds the end of both arrays by a null pointer.
  argv.push_back(nullptr);
  std::vector<std::string> env_texts{"QT_QPA_PLATFORM=no-such-platform"};
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    // The caller's own platform setting is dropped too, or the child would get the variable twice.
    if (!entry.starts_with("DISPLAY=") && !entry.starts_with("WAYLAND_DISPLAY=") &&
        !entry.starts_with("QT_QPA_PLATFORM="))
      env_texts.emplace_back(entry);
  }
  std::vector<char*> env;
  // Pointers are taken only once the list is complete; growing it could move the strings and leave
  // the pointers dangling.
  for (auto& text : env_texts)
    env.push_back(text.data());
  env.push_back(nullptr);
  Outcome outcome;
  pid_t pid;
  // The error comes back as the return value, not in errno, and PATH is not searched, so the
  // program must be given as a path.
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return outcome;
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  // An exit status exists only after a normal exit; a crash keeps -1.
  outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  outcome.out = read_file(tscommon::Path(out_path));
  outcome.err = read_file(tscommon::Path(err_path));
  return outcome;
}

// The search moves on by one character after a hit, so overlapping hits count: "aa" occurs twice
// in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
    ++count;
  return count;
}

// The groups of a text report, each as its members' names, sorted.
std::vector<std::vector<std::string>> groups_of(const std::string& report,
                                                const std::vector<std::string>& names) {
  std::vector<std::vector<std::string>> groups;
  std::size_t start = 0;
  // Groups are separated by blank lines in the text report.
  while (start < report.size()) {
    std::size_t end = report.find("\n\n", start);
    if (end == std::string::npos)
      end = report.size();
    // The cut removes the newline that ended the last line of the block; it is put back so that a
    // name at the very end still matches below.
    const std::string block = report.substr(start, end - start) + "\n";
    std::vector<std::string> members;
    for (const std::string& name : names) {
      // The slash before and the newline or space after make the name match whole: "half.jpg" is
      // not found in "/b/other_half.jpg".
      if (block.find("/" + name + "\n") != std::string::npos ||
          block.find("/" + name + " ") != std::string::npos)
        members.push_back(name);
    }
    // A block with fewer than two known names is not taken for a group, so other text in the
    // report drops out here.
    if (members.size() > 1) {
      std::sort(members.begin(), members.end());
      groups.push_back(members);
    }
    // At the last block this goes past the end of the report, which ends the loop.
    start = end + 2;
  }
  // With members and groups both sorted, the order in which the program reports them does not
  // matter.
  std::sort(groups.begin(), groups.end());
  return groups;
}

class PictureMode : public ::testing::Test {
protected:
  void copy(const std::string& fixture, const std::string& relative) {
    tree.create_file(relative, read_file(tscommon::Path(PICTURES + "/" + fixture)));
  }
  Outcome scan(std::vector<std::string> args) {
    // The common options go first and the folder last, with the test's own options between them.
    args.insert(args.begin(), {"--mode", "picture", "--picture-cache", cache()});
    args.push_back(tree.path().str());
    return run_headless(scratch, std::move(args));
  }
  std::string cache() const { return (scratch / "cached_pictures.db").str(); }

  TempDir tree;
  TempDir scratch;
  // Only these names are seen by groups_of. The unreadable fixtures are not among them and have to
  // be looked for with occurrences.
  const std::vector<std::string> names{"upright.jpg", "turned_6.jpg",    "half.jpg",
                                       "other.jpg",   "same_time_a.jpg", "same_time_b.jpg"};
};

TEST_F(PictureMode, ContentsGroupsAPictureWithItsCopyTurnedByExifAndHalfSizeOnlyWhenScaled) {
  copy("upright.jpg", "a/upright.jpg");
  copy("turned_6.jpg", "b/turned_6.jpg");
  copy("half.jpg", "b/half.jpg");
  copy("other.jpg", "c/other.jpg");
  copy("same_time_a.jpg", "c/same_time_a.jpg");
  copy("same_time_b.jpg", "c/same_time_b.jpg");

  Outcome r = scan({"--quiet"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(groups_of(r.out, names),
            (std::vector<std::vector<std::string>>{{"turned_6.jpg", "upright.jpg"}}))
      << r.out;
  EXPECT_TRUE(std::filesystem::exists(cache()));

  // The half-size picture must join the existing group instead of forming one of its own, even
  // though the cache was filled by a scan without scaling.
  r = scan({"--quiet", "--match-scaled"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(groups_of(r.out, names),
            (std::vector<std::vector<std::string>>{{"half.jpg", "turned_6.jpg", "upright.jpg"}}))
      << r.out;
}

TEST_F(PictureMode, ExifScanGroupsPicturesTakenAtTheSameSecond) {
  copy("same_time_a.jpg", "a/same_time_a.jpg");
  copy("same_time_b.jpg", "b/same_time_b.jpg");
  copy("upright.jpg", "b/upright.jpg");
  copy("turned_6.jpg", "b/turned_6.jpg");
  Outcome r = scan({"--quiet", "--scan-type", "exif"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(groups_of(r.out, names),
            (std::vector<std::vector<std::string>>{{"same_time_a.jpg", "same_time_b.jpg"}}))
      << r.out;
  // The same tree scanned by contents must give the other pair, which shows that the first result
  // came from the time taken and not from the looks.
  r = scan({"--quiet", "--scan-type", "contents"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(groups_of(r.out, names),
            (std::vector<std::vector<std::string>>{{"turned_6.jpg", "upright.jpg"}}))
      << "unlike pictures taken at the same second do not look alike\n"
      << r.out;
}

TEST_F(PictureMode, PicturesThatCannotBeReadAreLeftOutWithOneWarningEach) {
  copy("upright.jpg", "a/upright.jpg");
  copy("turned_6.jpg", "b/turned_6.jpg");
  // The loop variable is a std::string because "bad/" + name would not compile with two plain
  // character pointers.
  for (const std::string name : {"truncated.jpg", "bad_chunk.png", "huge.png"})
    copy(name, "bad/" + name);
  tree.create_file("bad/empty.jpg");
  // A cache file that is no database is replaced.
  scratch.create_file("cached_pictures.db", "this is no database");

  const Outcome r = scan({"--quiet"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(groups_of(r.out, names),
            (std::vector<std::vector<std::string>>{{"turned_6.jpg", "upright.jpg"}}))
      << r.out;
  for (const std::string name : {"truncated.jpg", "bad_chunk.png", "huge.png", "empty.jpg"}) {
    // The count must be exactly one, so a missing warning and a repeated one both fail.
    EXPECT_EQ(occurrences(r.err, "WARNING Could not decode image '" + tree.path().str() + "/bad/" +
                                     name + "'"),
              1u)
        << name << "\n"
        << r.err;
    EXPECT_EQ(occurrences(r.out, name), 0u) << r.out;
  }
  EXPECT_EQ(occurrences(r.err, "qt.gui"), 0u) << "Qt's own complaints stay in the debug log\n"
                                              << r.err;
}

// The picture layer is a module beside the program: without it, a picture scan says so and
// fails, while the other modes, which never load it, still scan.
TEST_F(PictureMode, AProgramWithoutItsPictureModuleRefusesPictureScansAlone) {
  copy("upright.jpg", "a/upright.jpg");
  copy("upright.jpg", "b/upright.jpg");
  // The module is looked for relative to the program, in ../lib/fennikin. A copy in scratch/bin
  // therefore looks in scratch/lib/fennikin, which this test never fills.
  const std::string alone = (scratch / "bin" / "fennikin-cli").str();
  std::filesystem::create_directories(std::filesystem::path(alone).parent_path());
  std::filesystem::copy_file(FENNIKIN_CLI, alone);

  const Outcome pictures = run_headless(scratch, {"--mode", "picture", tree.path().str()}, alone);
  EXPECT_EQ(pictures.status, 1);
  EXPECT_NE(pictures.err.find("the picture module '" + scratch.path().str() +
                              "/lib/fennikin/fennikin-qtpe.so' cannot be loaded"),
            std::string::npos)
      << pictures.err;
  EXPECT_EQ(pictures.out, "");

  // Both copies of the same bytes must appear in the report, so the default scan did its work
  // without the module.
  const Outcome contents = run_headless(scratch, {"--quiet", tree.path().str()}, alone);
  ASSERT_EQ(contents.status, 0) << contents.err;
  EXPECT_EQ(occurrences(contents.out, "upright.jpg"), 2u) << contents.out;
}

} // namespace
