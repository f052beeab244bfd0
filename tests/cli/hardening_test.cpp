/*
 * Puts the command-line program through awkward conditions: output targets that are scanned files,
 * FIFOs or broken descriptors, names made of arbitrary bytes, unreadable files, damaged ignore
 * lists and runaway expressions. The run helper starts the child, waits for it and returns its
 * status and captured text; a callback can rearrange the child's descriptors before it starts.
 * JSON and CSV reports are read back by small decoders defined here and not by the program's own
 * code, so a mistake in escaping cannot cancel itself out.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <random>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/temp_dir.h"

extern char** environ;

namespace {

using testing_support::read_file;
using testing_support::TempDir;

struct Outcome {
  // Stays -1 when the child cannot be started or is ended by a signal.
  int status = -1;
  std::string out;
  std::string err;
};

using Arrange = std::function<void(posix_spawn_file_actions_t&)>;

// Runs `command` (fennikin-cli unless a wrapper comes first) with standard error captured, and
// standard output too unless `arrange` sets it up otherwise.
Outcome run(const TempDir& scratch, std::vector<std::string> args, const Arrange& arrange = {},
            bool capture_out = true) {
  const std::string out_path = (scratch / "stdout.txt").str();
  const std::string err_path = (scratch / "stderr.txt").str();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Without capture, standard output is whatever arrange makes of it, or else the one inherited
  // from the test, and the returned out stays empty.
  if (capture_out)
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0666);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0666);
  // The child carries out the actions in the order they were added, so these come after the
  // captures and win for the same descriptor. An empty callback tests as false.
  if (arrange)
    arrange(actions);
  // Only a first argument of setpriv counts as a wrapper, and such a command has to name the
  // program itself further on. Anything else is taken as the program's own arguments.
  if (args.empty() || args[0] != "setpriv")
    args.insert(args.begin(), FENNIKIN_CLI);
  std::vector<char*> argv;
  // Taken after the insert, which may move the strings that these pointers refer to.
  for (auto& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid;
  Outcome outcome;
  // Searches PATH, so a wrapper can be given by its bare name, while a program name that contains
  // a slash is used as it stands.
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return outcome;
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  if (capture_out)
    outcome.out = read_file(tscommon::Path(out_path));
  outcome.err = read_file(tscommon::Path(err_path));
  return outcome;
}

std::string kb(int count, char fill) {
  return std::string(static_cast<size_t>(count) * 1024, fill);
}

// Writes a file whose name may hold any byte but "/" and NUL.
void write_raw(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // A failed assertion leaves only this helper: the test is marked as failed, but the caller goes
  // on.
  ASSERT_GE(fd, 0) << path;
  // A short write counts as a failure too, since a file of another size would drop out of its
  // group.
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// The paths of a JSON report, each string decoded as Python's surrogateescape would: \udcXX
// gives back the byte XX.
std::vector<std::string> json_paths(const std::string& json) {
  std::vector<std::string> paths;
  const std::string key = "{\"path\":\"";
  // After each path the search goes on from its closing quote. A name cannot imitate the key,
  // because quotes inside a JSON string are preceded by a backslash.
  for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at)) {
    at += key.size();
    std::string path;
    while (json[at] != '"') {
      if (json[at] != '\\') {
        path += json[at++];
        continue;
      }
      const char escape = json[at + 1];
      at += 2;
      if (escape == 'u') {
        const unsigned code = static_cast<unsigned>(std::stoul(json.substr(at, 4), nullptr, 16));
        at += 4;
        // Only control characters and bytes outside well-formed UTF-8 may be written as numbers.
        // Any other code would lose its upper part in the mask below, and the name would come back
        // wrong.
        EXPECT_TRUE(code < 0x20 || (code >= 0xdc80 && code <= 0xdcff)) << code;
        path += static_cast<char>(code & 0xff);
      } else {
        // What is left, such as an escaped quote or backslash, stands for itself.
        path += escape == 'n' ? '\n' : escape == 'r' ? '\r' : escape == 't' ? '\t' : escape;
      }
    }
    paths.push_back(path);
  }
  return paths;
}

// The records of a CSV document, fields unquoted.
std::vector<std::vector<std::string>> csv_records(const std::string& csv) {
  // Starts with one empty record, so the first field has a place to go.
  std::vector<std::vector<std::string>> records(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (quoted) {
      // Inside quotes a doubled quote is one literal quote, and the second is skipped: the field
      // "a,""b""" reads as a,"b". A comma or line break there is ordinary text.
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"')
        field += csv[++i];
      else if (c == '"')
        quoted = false;
      else
        field += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      records.back().push_back(std::move(field));
      // A string that has been moved from holds an unspecified value, so it is cleared before the
      // next field is collected.
      field.clear();
    } else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
      records.back().push_back(std::move(field));
      field.clear();
      records.emplace_back();
      ++i;
    } else {
      field += c;
    }
  }
  // The line end of the last record has already opened another one, which is empty and is dropped
  // here.
  records.pop_back();
  return records;
}

class CliHardening : public ::testing::Test {
protected:
  TempDir tree;
  TempDir scratch;
  std::string root() const { return tree.path().str(); }
};

TEST_F(CliHardening, AnOutputFileThatTheScanFoundIsLeftAlone) {
  tree.create_file("d/a", kb(20, 'x'));
  tree.create_file("d/b", kb(20, 'x'));
  // Belongs to no group and so appears in no report, but the scan has found it, and that alone
  // must protect it.
  tree.create_file("d/unique", kb(20, 'u'));
  // A second name for the same file, outside the scanned folder. Comparing paths would miss it, so
  // the program has to recognise the file itself.
  ASSERT_EQ(::link((tree / "d/unique").str().c_str(), (scratch / "hardlink").str().c_str()), 0);
  for (const std::string& output :
       {(tree / "d/a").str(), (tree / "d/unique").str(), (scratch / "hardlink").str()}) {
    auto r = run(scratch, {"--format", "json", "--output", output, (tree / "d").str()});
    EXPECT_EQ(r.status, 1) << output;
    EXPECT_NE(r.err.find("is a file that the scan found"), std::string::npos) << r.err;
  }
  // The refusal must come before anything is written: both files still hold their first contents.
  EXPECT_EQ(read_file(tree / "d/a"), kb(20, 'x'));
  EXPECT_EQ(read_file(tree / "d/unique"), kb(20, 'u'));
}

// Reports go through what is not a regular file instead of replacing it: a FIFO read while the
// report is written, this process's own descriptors by name.
TEST_F(CliHardening, OutputsThatAreNotRegularFilesAreWrittenThrough) {
  tree.create_file("a/x.bin", kb(20, 'x'));
  tree.create_file("b/x.bin", kb(20, 'x'));
  const std::string fifo = (scratch / "fifo").str();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string through_fifo;
  // Opening a FIFO for reading blocks until a writer opens it, so the reader needs its own thread,
  // started before the child.
  std::thread reader([&] { through_fifo = read_file(tscommon::Path(fifo)); });
  auto r = run(scratch, {"--format", "json", "--output", fifo, root()});
  // The text may be read only after the join, when the reader has reached the end of the data and
  // no longer writes to the string.
  reader.join();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(through_fifo.find("/b/x.bin"), std::string::npos) << through_fifo;
  struct stat st;
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  // Still a FIFO, so the report was not put in its place as a new file.
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  // The tree does not change between the runs, so the later targets must receive exactly this
  // report.
  const std::string expected = through_fifo;
  auto to_stdout = run(scratch, {"--format", "json", "--output", "/dev/stdout", root()});
  EXPECT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_EQ(to_stdout.out, expected);

  const std::string fd5 = (scratch / "fd5.txt").str();
  // Descriptor 5 exists only in the child, opened by the callback, and the output option refers to
  // it by name.
  auto to_fd = run(scratch, {"--format", "json", "--output", "/dev/fd/5", root()},
                   [&](posix_spawn_file_actions_t& actions) {
                     posix_spawn_file_actions_addopen(&actions, 5, fd5.c_str(),
                                                      O_WRONLY | O_CREAT | O_TRUNC, 0644);
                   });
  EXPECT_EQ(to_fd.status, 0) << to_fd.err;
  EXPECT_EQ(read_file(tscommon::Path(fd5)), expected);
}

TEST_F(CliHardening, StandardOutputFailuresExitWithOne) {
  for (int i = 0; i < 40; ++i)
    tree.create_file("f" + std::to_string(i) + "/copy.bin", kb(10, 'c'));
  // With the reading end closed at once, writes to the other end fail with a broken pipe.
  int broken[2];
  ASSERT_EQ(::pipe(broken), 0);
  ::close(broken[0]);
  struct Case {
    const char* name;
    Arrange arrange;
  } cases[] = {
      {"/dev/full",
       [](posix_spawn_file_actions_t& a) {
         // Linux accepts the opening of this device but fails each write with "no space left", so
         // the error appears only when output is really written.
         posix_spawn_file_actions_addopen(&a, 1, "/dev/full", O_WRONLY, 0);
       }},
      {"closed", [](posix_spawn_file_actions_t& a) { posix_spawn_file_actions_addclose(&a, 1); }},
      {"broken pipe",
       [&](posix_spawn_file_actions_t& a) { posix_spawn_file_actions_adddup2(&a, broken[1], 1); }}};
  // Ignored, as a parent that ignores SIGPIPE leaves it to its children: the write itself fails.
  struct sigaction ignore {
  }, previous{};
  // An ignored signal stays ignored across the start of a new program. Otherwise SIGPIPE could
  // kill the child, and the status would be -1 instead of 1.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  for (const auto& c : cases) {
    for (const char* format : {"text", "json"}) {
      auto r = run(scratch, {"--format", format, root()}, c.arrange, /*capture_out=*/false);
      EXPECT_EQ(r.status, 1) << c.name << " " << format << ": " << r.err;
      EXPECT_NE(r.err.find("cannot write to standard output"), std::string::npos)
          << c.name << ": " << r.err;
    }
  }
  // The setting belongs to the whole test process, so the earlier one is put back for the tests
  // that follow.
  sigaction(SIGPIPE, &previous, nullptr);
  ::close(broken[1]);
  // The help text goes through the same check: a full device turns its usual success into status
  // 1.
  auto help = run(scratch, {"--help"}, cases[0].arrange, /*capture_out=*/false);
  EXPECT_EQ(help.status, 1) << help.err;
}

// Names built from random bytes come back exactly: from the JSON through surrogateescape, from the
// CSV as they are. The pairs that used to print alike are among them.
TEST_F(CliHardening, NamesOfAnyBytesRoundTripThroughJsonAndCsv) {
  std::set<std::string> names{"?", "\xff", "\xff\xfe", "\xfe\xff", "caf\xc3\xa9", "a,\"b\"\nc"};
  // A fixed seed gives the same names on each run, so a failure can be repeated.
  std::mt19937 random(12345);
  while (names.size() < 26) {
    std::string name(1 + random() % 12, ' ');
    for (char& c : name) {
      do
        c = static_cast<char>(1 + random() % 255);
      while (c == '/');
    }
    if (name != "." && name != "..")
      names.insert(name);
  }
  // All the files have equal contents, so they end up in one group and each name appears in the
  // report.
  for (const std::string& name : names)
    write_raw(root() + "/" + name, kb(10, 's'));

  auto json = run(scratch, {"--format", "json", root()});
  ASSERT_EQ(json.status, 0) << json.err;
  std::set<std::string> from_json;
  // Cuts off the root and the slash after it, which leaves the bare name. Collecting into sets
  // makes the order of the report irrelevant.
  for (const std::string& path : json_paths(json.out))
    from_json.insert(path.substr(root().size() + 1));
  EXPECT_EQ(from_json, names);

  auto csv = run(scratch, {"--format", "csv", root()});
  ASSERT_EQ(csv.status, 0) << csv.err;
  std::set<std::string> from_csv;
  for (const auto& record : csv_records(csv.out)) {
    // A comma, quote or line break that was not quoted properly would split the record and change
    // this count.
    ASSERT_EQ(record.size(), 5u);
    if (record[0] == "Group ID")
      continue;
    EXPECT_EQ(record[2], root());
    from_csv.insert(record[1]);
  }
  EXPECT_EQ(from_csv, names);
}

TEST_F(CliHardening, TextEscapesControlCharactersBackslashesAndInvalidBytes) {
  // The name with \x9b is written as two literals because the digit after it would otherwise be
  // read as part of the hexadecimal escape. Those two bytes are a well-formed control character,
  // which must be escaped where the accented letter is not.
  struct Case {
    std::string name;
    std::string shown;
  } cases[] = {
      {"title\x1b]0;owned\x07", "title\\x1b]0;owned\\x07"},
      {"two\nlines\ttab", "two\\nlines\\ttab"},
      {"back\\slash", "back\\\\slash"},
      {"bad\xff", "bad\\xff"},
      {"csi\xc2\x9b"
       "2J",
       "csi\\xc2\\x9b2J"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const auto& c : cases) {
    // A folder of its own for each name keeps the pairs of earlier cases out of the report.
    TempDir one;
    write_raw(one.path().str() + "/" + c.name, kb(10, 'e'));
    one.create_file("sub/copy", kb(10, 'e'));
    auto r = run(scratch, {one.path().str()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The line break at the end of the searched text makes sure that nothing follows the name.
    EXPECT_NE(r.out.find(one.path().str() + "/" + c.shown + "\n"), std::string::npos) << r.out;
    // The cast matters where char is signed: the bytes of the accented letter would be negative
    // there and fail the comparison.
    for (char ch : r.out)
      EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << r.out;
  }
}

// The folders named are scanned whatever their names; hidden ones below them only with --hidden,
// and the summary counts what was left out.
TEST_F(CliHardening, DottedRootsAreScannedAndHiddenFoldersOnRequest) {
  tree.create_file(".photos/a.jpg", kb(12, 'p'));
  tree.create_file(".photos/b.jpg", kb(12, 'p'));
  tree.create_file(".photos/.github/c.jpg", kb(12, 'p'));
  tree.create_file(".photos/.hidden.jpg", kb(12, 'p'));
  const std::string photos = (tree / ".photos").str();
  auto plain = run(scratch, {photos});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.out.find("1 group, 1 duplicate"), std::string::npos) << plain.out;
  // The hidden file is left out as well, but only folders are counted here, so the number is 1.
  EXPECT_NE(plain.out.find("\n1 folder left out (1 hidden, 0 excluded)\n"), std::string::npos)
      << plain.out;
  EXPECT_NE(plain.err.find("1 folder left out (1 hidden, 0 excluded)"), std::string::npos)
      << plain.err;
  // The count is given without being asked for; the name of the folder needs --verbose.
  EXPECT_EQ(plain.err.find(".github"), std::string::npos) << plain.err;

  auto verbose = run(scratch, {"--verbose", "--format", "json", photos});
  EXPECT_NE(verbose.err.find("hidden: " + photos + "/.github\n"), std::string::npos) << verbose.err;
  EXPECT_TRUE(verbose.out.ends_with("],\"discarded\":0}\n")) << verbose.out;

  // All four copies are now found, which makes one reference and three duplicates, and with
  // nothing left out the summary line disappears.
  for (auto args : {std::vector<std::string>{"--hidden", photos},
                    std::vector<std::string>{"--hidden", "--no-default-excludes", photos}}) {
    auto hidden = run(scratch, args);
    ASSERT_EQ(hidden.status, 0) << hidden.err;
    EXPECT_NE(hidden.out.find("1 group, 3 duplicates"), std::string::npos) << hidden.out;
    EXPECT_EQ(hidden.out.find("left out"), std::string::npos) << hidden.out;
  }
}

// Run as an unprivileged user: what it cannot read is counted, listed with --verbose, and the
// run still ends with what it found.
TEST_F(CliHardening, WhatCannotBeReadIsReported) {
  tree.create_file("open/a.bin", kb(10, 'o'));
  tree.create_file("open/b.bin", kb(10, 'o'));
  tree.create_file("open/locked.bin", kb(10, 'o'));
  tree.create_file("closed/c.bin", kb(10, 'o'));
  ::chmod(root().c_str(), 0755);
  ::chmod((tree / "open/locked.bin").str().c_str(), 0);
  ::chmod((tree / "closed").str().c_str(), 0);
  ::chmod(scratch.path().str().c_str(), 0777);
  // setpriv can switch the user only if the test itself has that right. The data folder is passed
  // through env and lies in the scratch folder, which was opened for writing by everyone.
  auto r = run(scratch,
               {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "env",
                "XDG_DATA_HOME=" + (scratch / "data").str(), FENNIKIN_CLI, "--verbose", root()});
  ASSERT_EQ(r.status, 0) << r.err;
  // Two of the three files in the open folder can be read, which makes one reference and one
  // duplicate.
  EXPECT_NE(r.out.find("1 group, 1 duplicate"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("locked.bin  "), std::string::npos) << r.out;
  // The closed folder counts once and the locked file once. The file inside the closed folder
  // cannot be seen and adds nothing.
  EXPECT_NE(r.out.find("\n2 files or folders could not be read\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("unreadable: " + root() + "/closed (Permission denied)"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("unreadable: " + root() + "/open/locked.bin (Permission denied)"),
            std::string::npos)
      << r.err;
}

TEST_F(CliHardening, AnIgnoreListThatCannotBeReadIsAnError) {
  tree.create_file("a/x.bin", kb(10, 'c'));
  tree.create_file("b/x.bin", kb(10, 'c'));
  // The binary case passes its length of 5 because it begins with a NUL, where a plain literal
  // would end at once. /dev/zero has no end, so it must be refused for its kind and not read to
  // the finish.
  struct Case {
    std::string file;
    const char* reason;
  } cases[] = {
      {scratch.path().str(), "Is a directory"},
      {scratch.create_file("binary.xml", std::string("\x00\x01\xff<\x02", 5)).str(), "not XML"},
      {scratch.create_file("truncated.xml", "<ignore_list><file path=\"/a\"><file pa").str(),
       "not XML"},
      {scratch.create_file("other.xml", "<results />").str(), "<results>, not <ignore_list>"},
      {"/dev/zero", "not a regular file"},
  };
  for (const auto& c : cases) {
    auto r = run(scratch, {"--ignore-list", c.file, root()});
    // The list is named on the command line, but failing to read it counts as a failed run with
    // status 1, not as a usage error.
    EXPECT_EQ(r.status, 1) << c.file << ": " << r.err;
    EXPECT_NE(r.err.find("cannot read the ignore list '" + c.file + "': "), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(CliHardening, OutputAndExpressionMistakesAreUsageErrors) {
  tree.create_file("a/x.bin", kb(10, 'c'));
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--exclude-regex", "", root()}, "Forbidden (dangerous) expression."},
      {{"--output", "", root()}, "--output needs a file name"},
      {{"--output", (scratch / "missing/report.txt").str(), root()}, "No such file or directory"},
      {{"--output", scratch.path().str(), root()}, "Is a directory"},
  };
  for (const auto& c : cases) {
    auto r = run(scratch, c.args);
    // An output in a missing folder, or one that is itself a folder, is treated like a mistyped
    // option: status 2 and a pointer to --help.
    EXPECT_EQ(r.status, 2) << c.message << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
  }
}

// An expression that backtracks without end is given up on each name within its limits: the
// names are kept, and the expression is reported once.
TEST_F(CliHardening, CatastrophicExpressionsKeepTheNamesAndAreReportedOnce) {
  // Spreads 300 equal files over three folders. Each name has 28 times the letter a, a number and
  // a final b, so an expression that wants only a up to the end fails after trying the many ways
  // to divide the run.
  for (int i = 0; i < 300; ++i)
    tree.create_file("d" + std::to_string(i % 3) + "/" + std::string(28, 'a') + std::to_string(i) +
                         "b",
                     kb(10, 'r'));
  for (const char* regex : {"(a+)+$", "(a|aa)+$"}) {
    auto r = run(scratch, {"--format", "json", "--exclude-regex", regex, root()});
    ASSERT_EQ(r.status, 0) << r.err;
    // All the files are in one group, so 300 paths mean that giving up on a match excluded no
    // name.
    EXPECT_EQ(json_paths(r.out).size(), 300u);
    const std::string reported = "'" + std::string(regex) + "'";
    const auto first = r.err.find(reported);
    EXPECT_NE(first, std::string::npos) << r.err;
    // Searching again from one place after the first hit finds any second report of the same
    // expression.
    EXPECT_EQ(r.err.find(reported, first + 1), std::string::npos) << r.err;
  }
}

} // namespace
