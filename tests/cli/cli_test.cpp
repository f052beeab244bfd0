/*
 * Runs the built command-line program as a child process on small folder trees made by each test,
 * and checks its exit status, standard output and standard error against expected text. The
 * fixture provides one temporary folder to scan and another for captured output, reports and
 * caches, so what a run writes does not turn up among the scanned files. Most tests go through
 * run_cli, which blocks until the child has ended and then reads the captured files. The interrupt
 * test uses spawn_cli directly, because it has to act while the child is still running.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/results/results_file.h"
#include "support/fake_results_owner.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using testing_support::read_file;
using testing_support::TempDir;

// A status of -1 means that the child could not be started or did not end by a normal exit. Real
// exit statuses run from 0 to 255, so the two cannot be confused.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Starts the real fennikin-cli with `actions` applied to its file descriptors; -1 on failure.
pid_t spawn_cli(std::vector<std::string> args, posix_spawn_file_actions_t& actions) {
  args.insert(args.begin(), FENNIKIN_CLI);
  std::vector<char*> argv;
  // The pointers refer to the strings inside args, so they are taken only after the insert above:
  // a vector that grows moves its strings and would leave them dangling.
  for (auto& arg : args)
    argv.push_back(arg.data());
  // posix_spawn takes no argument count and finds the end of the list by this null pointer.
  argv.push_back(nullptr);
  pid_t pid;
  // The error comes back as the return value, and pid is meaningful only when that is 0.
  int result = posix_spawn(&pid, FENNIKIN_CLI, &actions, nullptr, argv.data(), environ);
  // Destroyed on success and failure alike, so a caller initialises the actions beforehand and
  // must not use them again afterwards.
  posix_spawn_file_actions_destroy(&actions);
  return result == 0 ? pid : -1;
}

// Runs the real fennikin-cli with its standard output and error captured in files.
Outcome run_cli(const TempDir& scratch, std::vector<std::string> args) {
  std::string out_path = (scratch / "stdout.txt").str();
  std::string err_path = (scratch / "stderr.txt").str();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Opened in the child as descriptor 1. Every run of a test uses the same file names, so without
  // O_TRUNC the tail of a longer earlier output would follow a shorter new one.
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  Outcome outcome;
  pid_t pid = spawn_cli(std::move(args), actions);
  if (pid < 0)
    return outcome;
  int wait_status = 0;
  // The captured files are complete only once the child has ended, so this wait comes before the
  // reads. With files instead of pipes, the child cannot block on output that nobody reads
  // meanwhile.
  waitpid(pid, &wait_status, 0);
  // A child killed by a signal yields -1, so a crash also fails the tests that expect an exit
  // status of 1 or 2.
  outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  outcome.out = read_file(tscommon::Path(out_path));
  outcome.err = read_file(tscommon::Path(err_path));
  return outcome;
}

// Counts in units of 1024 bytes: kb(20, 'x') has 20480 bytes, the size that the JSON report shows.
// kb(10, 'c') is just large enough for a scan with the default size limit.
std::string kb(int count, char fill) {
  return std::string(static_cast<size_t>(count) * 1024, fill);
}

class Cli : public ::testing::Test {
protected:
  TempDir tree;
  // Must stay declared before data_home, whose initialiser builds its path from this folder;
  // members are initialised in order of declaration.
  TempDir scratch;
  // The caches a scan keeps go to the scratch folder, never to the user's data folder.
  testing_support::ScopedEnv data_home{"XDG_DATA_HOME", (scratch / "data").str()};
  std::string root() const { return tree.path().str(); }
};

TEST_F(Cli, JsonOfAContentsScan) {
  tree.create_file("a/photo.jpg", kb(20, 'x'), 1000);
  tree.create_file("b/deeper/photo.jpg", kb(20, 'x'), 2000);
  // Has the same size as the two copies but other bytes, so it would join their group if sizes
  // alone were compared.
  tree.create_file("b/other.jpg", kb(20, 'y'), 3000);
  // These two are equal as well, but at 4 bytes each they fall under the default size limit and
  // must not form a second group.
  tree.create_file("small/one.txt", "same", 4000);
  tree.create_file("small/two.txt", "same", 5000);
  auto r = run_cli(scratch, {"--format", "json", root()});
  ASSERT_EQ(r.status, 0) << r.err;
  // Equal sizes: the deeper path becomes the reference; files under 10 KB are left out.
  EXPECT_EQ(r.out, "{\"groups\":[{\"percentage\":100,\"files\":["
                   "{\"path\":\"" +
                       root() +
                       "/b/deeper/photo.jpg\",\"size\":20480,\"mtime\":2000,"
                       "\"is_ref\":false,\"percentage\":null},"
                       "{\"path\":\"" +
                       root() +
                       "/a/photo.jpg\",\"size\":20480,\"mtime\":1000,"
                       "\"is_ref\":false,\"percentage\":100}]}],\"discarded\":0}\n");
}

TEST_F(Cli, JsonOfAFilenameScan) {
  // This name and the next differ in case, separator and extension, yet are expected to match at
  // 100 percent.
  tree.create_file("a/Annual Report.txt", "1", 1000);
  tree.create_file("b/annual-report.doc", "22", 1000);
  tree.create_file("b/holiday.txt", "333", 1000);
  // The files hold one to three bytes, so the size limit has to be lowered to 0 for them to be
  // scanned. The option is also given in its joined form, --format=json.
  auto r =
      run_cli(scratch, {"--scan-type", "filename", "--min-size-kb", "0", "--format=json", root()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The larger file is the reference.
  EXPECT_EQ(r.out, "{\"groups\":[{\"percentage\":100,\"files\":["
                   "{\"path\":\"" +
                       root() +
                       "/b/annual-report.doc\",\"size\":2,\"mtime\":1000,"
                       "\"is_ref\":false,\"percentage\":null},"
                       "{\"path\":\"" +
                       root() +
                       "/a/Annual Report.txt\",\"size\":1,\"mtime\":1000,"
                       "\"is_ref\":false,\"percentage\":100}]}],\"discarded\":0}\n");
}

// Music mode collects audio files alone; a tag scan pairs equal artists and titles whatever the
// audio, the copy of higher bit rate first, and a contents scan pairs only whole copies.
TEST_F(Cli, MusicModeScansAudioFilesByTagsOrContents) {
  // Copies a music fixture into the scanned tree and returns its size as text, ready to be spliced
  // into the expected JSON, so the test does not depend on how large the fixtures are.
  auto copy = [&](const char* fixture, const char* relative, double mtime) {
    std::string bytes =
        read_file(tscommon::Path(std::string(FENNIKIN_TEST_DATA) + "/music/" + fixture));
    tree.create_file(relative, bytes, mtime);
    return std::to_string(bytes.size());
  };
  const std::string low = copy("tone440.mp3", "a/song.mp3", 1000);
  const std::string high = copy("tone880.mp3", "b/live.mp3", 2000);
  // Expected in neither report: its tags keep it out of the first group, its bytes out of the
  // second.
  copy("tone440_retagged.mp3", "c/other.mp3", 3000);
  tree.create_file("b/Morning Tune.txt", kb(20, 't'));
  auto r =
      run_cli(scratch, {"--mode", "music", "--tags", "artist,title", "--format", "json", root()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"groups\":[{\"percentage\":100,\"files\":[{\"path\":\"" + root() +
                "/b/live.mp3\",\"size\":" + high +
                ",\"mtime\":2000,\"is_ref\":false,\"percentage\":null},{\"path\":\"" + root() +
                "/a/song.mp3\",\"size\":" + low +
                ",\"mtime\":1000,\"is_ref\":false,\"percentage\":100}]}],\"discarded\":0}\n");

  // Added only now, because a byte-for-byte copy carries the same tags as a/song.mp3 and would
  // have joined the group of the tag scan above.
  copy("tone440.mp3", "c/copy.mp3", 4000);
  r = run_cli(scratch, {"--mode", "music", "--scan-type", "contents", root()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("/a/song.mp3"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("/c/copy.mp3"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("other.mp3"), std::string::npos) << r.out;
  // The reference is not counted as a duplicate, so a group of two files reads as one.
  EXPECT_NE(r.out.find("1 group, 1 duplicate"), std::string::npos) << r.out;
}

TEST_F(Cli, ReferenceFolderFilesComeFirstAndAreMarked) {
  // The scanned copy lies deeper on purpose. Between equal files the deeper path would otherwise
  // come first, so only the reference folder can put originals/copy.bin at the head.
  tree.create_file("work/deep/er/copy.bin", kb(12, 'r'), 1000);
  tree.create_file("originals/copy.bin", kb(12, 'r'), 1000);
  auto r = run_cli(scratch, {"--format", "json", (tree / "work").str(), "--reference",
                             (tree / "originals").str()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The leading bracket is part of the searched text, which ties the match to the first place in
  // the group.
  EXPECT_NE(r.out.find("[{\"path\":\"" + root() +
                       "/originals/copy.bin\",\"size\":12288,"
                       "\"mtime\":1000,\"is_ref\":true,\"percentage\":null}"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("/work/deep/er/copy.bin\",\"size\":12288,\"mtime\":1000,\"is_ref\":false,"
                       "\"percentage\":100}"),
            std::string::npos)
      << r.out;
}

TEST_F(Cli, ExcludedFoldersAndExpressionsLeaveFilesOut) {
  tree.create_file("keep/a.bin", kb(11, 'k'));
  tree.create_file("skip/a.bin", kb(11, 'k'));
  tree.create_file("keep/b.iso", kb(11, 'i'));
  tree.create_file("keep/c.iso", kb(11, 'i'));
  // Without exclusions both pairs are reported. This run gives the empty result below its meaning,
  // since it shows that the options removed the groups.
  auto both = run_cli(scratch, {"--format", "json", root()});
  ASSERT_EQ(both.status, 0) << both.err;
  EXPECT_NE(both.out.find("skip/a.bin"), std::string::npos);
  EXPECT_NE(both.out.find("c.iso"), std::string::npos);

  // Each option breaks one pair: the folder takes away one of the two a.bin files, which leaves
  // the other without a partner, and the expression takes away both .iso files.
  auto r = run_cli(scratch, {"--format", "json", root(), "--exclude", (tree / "skip").str(),
                             "--exclude-regex", ".*\\.iso$"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "{\"groups\":[],\"discarded\":0}\n");
}

TEST_F(Cli, CsvAndTextReports) {
  // The comma in the name forces the CSV writer to quote the field.
  tree.create_file("a/x,y.bin", kb(10, 'c'), 1000);
  tree.create_file("b/c/x,y.bin", kb(10, 'c'), 1000);
  auto csv = run_cli(scratch, {"--format", "csv", root()});
  ASSERT_EQ(csv.status, 0) << csv.err;
  // Group numbers start at 0, lines end in CR LF, and the reference row carries 100 where JSON has
  // null.
  EXPECT_EQ(csv.out, "Group ID,Filename,Folder,Size (KB),Match %\r\n"
                     "0,\"x,y.bin\"," +
                         root() +
                         "/b/c,10,100\r\n"
                         "0,\"x,y.bin\"," +
                         root() + "/a,10,100\r\n");

  auto text = run_cli(scratch, {root()});
  ASSERT_EQ(text.status, 0) << text.err;
  // The total counts only the copy that is not the reference, hence 10.0 KB for two files of that
  // size.
  EXPECT_EQ(text.out, " ref  10.0 KB  " + root() +
                          "/b/c/x,y.bin\n"
                          "100%  10.0 KB  " +
                          root() +
                          "/a/x,y.bin\n\n"
                          "1 group, 1 duplicate, 10.0 KB in duplicates\n");
}

TEST_F(Cli, OutputFileIsReplacedOnlyBySuccessfulScans) {
  tree.create_file("a/x.bin", kb(10, 'c'));
  auto output = scratch.create_file("report.json", "previous");
  // The missing ignore list makes the run fail with status 1, not the 2 of a usage error, and the
  // old report has to survive.
  auto failed = run_cli(scratch, {"--format", "json", "--output", output.str(), "--ignore-list",
                                  (scratch / "missing.xml").str(), root()});
  EXPECT_EQ(failed.status, 1);
  EXPECT_TRUE(failed.err.starts_with("fennikin-cli: ")) << failed.err;
  EXPECT_EQ(read_file(output), "previous");

  auto done = run_cli(scratch, {"--format", "json", "--output", output.str(), root()});
  ASSERT_EQ(done.status, 0) << done.err;
  // With --output the report goes to the file alone and standard output stays empty.
  EXPECT_EQ(done.out, "");
  EXPECT_EQ(read_file(output), "{\"groups\":[],\"discarded\":0}\n");
}

TEST_F(Cli, ResultsFileOfAScanOpensInTheApplication) {
  tree.create_file("a/photo.jpg", kb(20, 'x'), 1000);
  tree.create_file("b/deeper/photo.jpg", kb(20, 'x'), 2000);
  const tscommon::Path output = scratch / "scan.fennikin";
  auto r = run_cli(scratch, {"--format", "fennikin", "--output", output.str(), root()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string document = read_file(output);
  EXPECT_TRUE(document.starts_with("<results><group><file path=\"" + root() +
                                   "/b/deeper/photo.jpg\" words=\"\" is_ref=\"n\" marked=\"n\" />"))
      << document;
  // Without --output the same document goes to standard output, byte for byte.
  EXPECT_EQ(run_cli(scratch, {"--format=fennikin", root()}).out, document);

  // Reads the file back through the application's own loader. The callback turns each path into a
  // file object, so the groups can be checked without another scan.
  testing_support::FakeApp app;
  core::load_from_xml(app.results, output, [](std::string_view path) {
    return std::make_shared<core::File>(tscommon::Path(path));
  });
  // Has to be an assertion that ends the test, since the next line takes the first group without a
  // check.
  ASSERT_EQ(app.results.groups().size(), 1u);
  const core::Group& group = *app.results.groups()[0];
  EXPECT_EQ(group.ref()->path(), tree / "b/deeper/photo.jpg");
  EXPECT_EQ(group.size(), 2u);
  EXPECT_EQ(group.percentage(), 100);
  EXPECT_EQ(app.results.mark_count(), 0u);
}

TEST_F(Cli, IgnoreListLeavesPairsOut) {
  auto a = tree.create_file("a/x.bin", kb(10, 'c'));
  auto b = tree.create_file("b/x.bin", kb(10, 'c'));
  // The inner element names the file to be ignored as a match of the outer one. The only possible
  // pair is listed, so no group remains.
  auto list = scratch.create_file("ignore.xml", "<ignore_list><file path=\"" + a.str() +
                                                    "\"><file path=\"" + b.str() +
                                                    "\" /></file></ignore_list>");
  auto r = run_cli(scratch, {"--format", "json", "--ignore-list", list.str(), root()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "{\"groups\":[],\"discarded\":0}\n");
}

TEST_F(Cli, UsageErrorsExitWithTwo) {
  auto file = tree.create_file("plain.txt", "x");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--frobnicate", root()}, "unknown option '--frobnicate'"},
      {{}, "no folder to scan"},
      {{(tree / "nowhere").str()}, "does not exist"},
      {{file.str()}, "is not a folder"},
      {{"--min-match", "0", root()}, "between 1 and 100"},
      {{"--min-match", "101", root()}, "between 1 and 100"},
      {{"--min-match", "ten", root()}, "whole number"},
      {{"--exclude-regex", "(unclosed", root()}, "does not compile: missing closing parenthesis"},
      {{"--exclude-regex", ".*", root()}, "Forbidden (dangerous) expression."},
      {{"--tags", "artist,mood", root()}, "unknown tag 'mood'"},
      {{"--scan-type", "tags", root()}, "not offered in this mode"},
      {{"--scan-type", "bogus", root()}, "unknown scan type 'bogus'"},
      {{"--mode", "music", "--scan-type", "folders", root()}, "not offered in this mode"},
      {{"--mode", "picture", "--scan-type", "filename", root()}, "not offered in this mode"},
      {{"--format", "xml", root()}, "unknown value 'xml'"},
      {{"--output"}, "--output needs a value"},
  };
  // Each mistake must end with status 2, name its cause, point to --help and leave standard output
  // empty. The values 0 and 101 lie just outside the range of 1 to 100.
  for (const auto& c : cases) {
    auto r = run_cli(scratch, c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(Cli, AFolderCoveredByAnEarlierOneIsReportedAndSkipped) {
  tree.create_file("a/b/x.bin", kb(10, 'c'));
  // The warning must appear even with --quiet, and the run still succeeds.
  auto r = run_cli(scratch, {"--quiet", root(), (tree / "a/b").str()});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("already in the list"), std::string::npos) << r.err;
}

// Ctrl+C while the scan runs: standard error is a terminal, so the first progress line shows that
// the scan has started before the interrupt is sent.
TEST_F(Cli, InterruptCancelsWithoutWritingTheOutput) {
  // 150 equal files of 256 KB make 37.5 MB of content to compare, which gives the interrupt time
  // to arrive while the scan is running.
  for (int i = 0; i < 150; ++i)
    tree.create_file("f" + std::to_string(i) + ".bin", kb(256, 'z'));
  auto output = scratch.create_file("report.json", "previous");
  int terminal = -1, terminal_side = -1;
  ASSERT_EQ(openpty(&terminal, &terminal_side, nullptr, nullptr, nullptr), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, terminal_side, 2);
  // The child needs only its own side, which is now its standard error, so it drops the inherited
  // copy of the other end.
  posix_spawn_file_actions_addclose(&actions, terminal);
  pid_t pid = spawn_cli({"--format", "json", "--output", output.str(), root()}, actions);
  // Once the child has started, the parent gives up its copy of the child's side. While that
  // stayed open, reads would not report that the child had gone.
  ASSERT_GT(pid, 0);
  ::close(terminal_side);

  std::string seen;
  char buffer[256];
  pollfd ready{terminal, POLLIN, 0};
  // Waits for the bracket of a progress line, and gives up when nothing arrives for 10 seconds, so
  // a silent child cannot hang the test here.
  while (seen.find('[') == std::string::npos && ::poll(&ready, 1, 10000) > 0) {
    ssize_t n = ::read(terminal, buffer, sizeof buffer);
    if (n <= 0)
      break;
    seen.append(buffer, static_cast<size_t>(n));
  }
  ::kill(pid, SIGINT);
  int wait_status = 0;
  // Keeps emptying the terminal until the child closes it, since a child blocked on a full
  // terminal buffer could not exit. On Linux that end shows up as a read error, not as 0 bytes.
  while (::poll(&ready, 1, 10000) > 0) {
    ssize_t n = ::read(terminal, buffer, sizeof buffer);
    if (n <= 0)
      break;
    seen.append(buffer, static_cast<size_t>(n));
  }
  waitpid(pid, &wait_status, 0);
  ::close(terminal);
  // The program has to catch the signal and exit by itself; being killed by it would fail here.
  // The status 130 is the shell convention of 128 plus the signal number, 2 for SIGINT.
  ASSERT_TRUE(WIFEXITED(wait_status)) << seen;
  EXPECT_EQ(WEXITSTATUS(wait_status), 130) << seen;
  EXPECT_NE(seen.find("cancelled"), std::string::npos) << seen;
  EXPECT_EQ(read_file(output), "previous");
}

TEST_F(Cli, HelpAndVersion) {
  auto help = run_cli(scratch, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: fennikin-cli [OPTIONS] FOLDER..."), std::string::npos);
  auto version = run_cli(scratch, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("fennikin-cli ")) << version.out;
}

TEST_F(Cli, TheDigestCacheIsKeptWhereAskedAndNotAtAllWhenRefused) {
  tree.create_file("a", kb(20, 'x'));
  tree.create_file("b", kb(20, 'x'));
  // Lies below the data folder that the fixture sets through XDG_DATA_HOME.
  const tscommon::Path default_cache = scratch / "data/Tarnwick Software/Fennikin/digests.db";
  const tscommon::Path chosen = scratch / "chosen.db";
  // The order of the runs matters: the default cache must still be absent after the first two,
  // because the third one creates it.
  EXPECT_EQ(run_cli(scratch, {"--no-digest-cache", root()}).status, 0);
  EXPECT_FALSE(default_cache.exists());
  EXPECT_EQ(run_cli(scratch, {"--digest-cache", chosen.str(), root()}).status, 0);
  EXPECT_TRUE(chosen.exists());
  EXPECT_FALSE(default_cache.exists());
  auto r = run_cli(scratch, {"--format", "json", root()});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(default_cache.exists());
  // A cache that is not one: a warning, and the same groups.
  { std::ofstream(chosen.str()) << "not a database"; }
  // The reports are compared whole, so the unusable cache may change neither the groups nor their
  // order.
  auto spoiled = run_cli(scratch, {"--format", "json", "--digest-cache", chosen.str(), root()});
  EXPECT_EQ(spoiled.status, 0);
  EXPECT_EQ(spoiled.out, r.out);
}

} // namespace
