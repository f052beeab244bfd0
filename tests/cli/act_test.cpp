/*
 * Runs the command-line program as a child process on a small tree of duplicates and checks its
 * exit status, its output and what is left on disk. The fixture builds a new tree for each test,
 * args spells out the options for one action, and run starts the command and collects both
 * results. The tests expect status 0 for success, 2 for a refused deletion and 1 when a file could
 * not be handled.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace {

using testing_support::read_file;
using testing_support::TempDir;
using tscommon::Path;

struct Outcome {
  // Stays -1 when the command could not be started or did not exit normally, a value no real exit
  // status can equal.
  int status = -1;
  std::string out;
};

// The word must not hold a single quote itself, since that would end the quoting early.
std::string quoted(const std::string& word) {
  return "'" + word + "'";
}

// Runs fennikin-cli through /bin/sh with fixed words and our temporary paths, standard input
// not a terminal; standard error joins the output.
Outcome run(const std::string& prefix, const std::string& args) {
  // The prefix stays unquoted so that the shell splits it into a command and its options.
  const std::string command = prefix + quoted(FENNIKIN_CLI) + " " + args + " </dev/null 2>&1";
  Outcome outcome;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe)
    return outcome;
  char buffer[4096];
  // Reading to the end before pclose lets the program finish writing its output.
  while (std::size_t n = std::fread(buffer, 1, sizeof(buffer), pipe))
    outcome.out.append(buffer, n);
  const int status = ::pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

ino_t inode(const Path& path) {
  return path.stat().st_ino;
}

class CliAct : public ::testing::Test {
protected:
  CliAct() {
    tree.create_file("keep/ref.bin", std::string(20000, 'x'), 3000);
    tree.create_file("a/dupe.bin", std::string(20000, 'x'), 1000);
    tree.create_file("refs/protected.bin", std::string(20000, 'x'), 2000);
  }
  std::string args(const std::string& act) const {
    return "--min-size-kb 0 --act " + act + " " + quoted((tree / "keep").str()) + " " +
           quoted((tree / "a").str()) + " --reference " + quoted((tree / "refs").str());
  }

  TempDir tree;
};

TEST_F(CliAct, DryRunAndMissingConfirmationChangeNothing) {
  const Outcome dry = run("", args("hardlink") + " --dry-run");
  EXPECT_EQ(dry.status, 0) << dry.out;
  EXPECT_NE(dry.out.find("would hard-link"), std::string::npos) << dry.out;
  const Outcome refused = run("", args("delete"));
  EXPECT_EQ(refused.status, 2) << refused.out;
  EXPECT_NE(refused.out.find("--yes"), std::string::npos);
  EXPECT_TRUE((tree / "a/dupe.bin").exists());
  // Hard links to one file share an inode, so different numbers show that no link was made.
  EXPECT_NE(inode(tree / "a/dupe.bin"), inode(tree / "keep/ref.bin"));
}

TEST_F(CliAct, LinksDuplicatesButNeverAReferenceFolderFile) {
  const Outcome r = run("", args("symlink") + " --yes");
  ASSERT_EQ(r.status, 0) << r.out;
  // The Reference-folder file is the reference; neither it nor the other reference moved.
  EXPECT_FALSE((tree / "refs/protected.bin").islink());
  EXPECT_EQ(read_file(tree / "refs/protected.bin"), std::string(20000, 'x'));
  EXPECT_TRUE((tree / "a/dupe.bin").islink() || (tree / "keep/ref.bin").islink());
  EXPECT_NE(r.out.find("2 files acted on"), std::string::npos) << r.out;
}

TEST_F(CliAct, AFileThatFailsIsListedAndTheStatusIsOne) {
  // Run as nobody: the tree is nobody's but one folder, which stays root's.
  ASSERT_EQ(::chown(tree.path().str().c_str(), 65534, 65534), 0);
  // The folder "a" is left out: removing a file needs write permission on its folder, so
  // a/dupe.bin is the one that fails.
  for (const char* folder : {"keep", "keep/ref.bin", "refs", "refs/protected.bin"})
    ASSERT_EQ(::chown((tree / folder).str().c_str(), 65534, 65534), 0);
  if (::geteuid() != 0)
    GTEST_SKIP() << "changing to another user needs root";
  // Root bypasses permission checks, so the deletion fails as intended only under another user.
  const Outcome r =
      run("setpriv --reuid=65534 --regid=65534 --clear-groups ", args("delete") + " --yes");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find((tree / "a/dupe.bin").str() + ": "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1 problems"), std::string::npos) << r.out;
  EXPECT_TRUE((tree / "a/dupe.bin").exists());
}

} // namespace
