/*
 * Covers the desktop services: where the data and cache folders lie, how files are opened and
 * revealed through an outside program, how programs are started, and how the installed instance is
 * swapped for a fake. A small shell script stands in for the opener and reports through a fifo
 * what it was started with, so the tests see the real arguments of a real process. The
 * environment, the log threshold and the installed instance are shared by the process, so each
 * test that changes one puts it back.
 */
#include "tscommon/desktop_services.h"

#include "support/fake_desktop_services.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "tscommon/fd.h"
#include "tscommon/file_url.h"
#include "tscommon/log.h"
#include "tscommon/process.h"
#include "tscommon/xdg_desktop_services.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

using testing_support::FakeDesktopServices;
using testing_support::InstalledDesktopServices;
using testing_support::LogCapture;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using tscommon::Path;
using tscommon::SpecialFolder;

// A program that writes its working folder and its arguments, one a line, into a fifo that the
// test reads: the test waits for the program itself, not for a clock.
class RecordingProgram {
public:
  // The fifo comes first because its path is written into the script. The script prints the
  // working folder and then each argument on its own line, so an empty argument shows as an empty
  // line.
  explicit RecordingProgram(const TempDir& dir) : fifo_(dir / "record.fifo") {
    EXPECT_EQ(::mkfifo(fifo_.str().c_str(), 0600), 0);
    program_ = dir.create_file("bin/record", "#!/bin/sh\nprintf '%s\\n' \"$(pwd)\" \"$@\" > '" +
                                                 fifo_.str() + "'\n");
    ::chmod(program_.str().c_str(), 0755);
  }

  const Path& program() const { return program_; }

  // What one run wrote; empty when none wrote within a generous bound (a failed start).
  std::string read_run() const {
    // Without O_NONBLOCK this open would wait for a writer and hang the test if the program never
    // started. The script's own open waits for a reader, so a program that starts before this call
    // loses nothing.
    tscommon::Fd fd(::open(fifo_.str().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    std::string text;
    for (;;) {
      pollfd waiting{fd.get(), POLLIN, 0};
      // The bound holds for each wait, not for the whole run; on a timeout or an error the text
      // gathered so far is returned.
      if (::poll(&waiting, 1, /*timeout_ms=*/60000) <= 0)
        return text;
      char buffer[4096];
      ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
      // The writer has the fifo open but has written nothing new yet, so wait again.
      if (got < 0 && errno == EAGAIN)
        continue;
      // Zero means that the writer has closed its end, which marks the end of one run.
      if (got <= 0)
        return text;
      text.append(buffer, static_cast<size_t>(got));
    }
  }

private:
  Path fifo_;
  Path program_;
};

TEST(DesktopServicesTest, FollowsTheBaseDirectoryVariables) {
  tscommon::XdgDesktopServices services;
  {
    ScopedEnv data("XDG_DATA_HOME", "/data/home");
    ScopedEnv cache("XDG_CACHE_HOME", "/cache/home");
    EXPECT_EQ(services.special_folder_path(SpecialFolder::AppData),
              Path("/data/home/Tarnwick Software/Fennikin"));
    EXPECT_EQ(services.special_folder_path(SpecialFolder::Cache),
              Path("/cache/home/Tarnwick Software/Fennikin"));
  }
  // Unset, empty or relative values fall back to the folders in the home folder.
  for (std::optional<std::string> value :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("relative/data")}) {
    // A plain marker for the unset case, since an absent value has no text to show in a failure
    // message.
    SCOPED_TRACE(value.value_or("(unset)"));
    // Fixes the home folder, so that the expected paths do not depend on who runs the tests.
    ScopedEnv home("HOME", "/home/someone");
    ScopedEnv data("XDG_DATA_HOME", value);
    ScopedEnv cache("XDG_CACHE_HOME", value);
    EXPECT_EQ(services.special_folder_path(SpecialFolder::AppData),
              Path("/home/someone/.local/share/Tarnwick Software/Fennikin"));
    EXPECT_EQ(services.special_folder_path(SpecialFolder::Cache),
              Path("/home/someone/.cache/Tarnwick Software/Fennikin"));
  }
}

TEST(DesktopServicesTest, OpensAndRevealsThroughTheOpenerWithAddresses) {
  TempDir dir;
  RecordingProgram opener(dir);
  tscommon::XdgDesktopServices services(opener.program().str());

  services.open_path(Path("/music/a b/#1 100%.mp3"));
  std::string run = opener.read_run();
  // The line break on each side makes the address a whole line, that is one complete argument. The
  // space becomes %20, "#" becomes %23 and "%" becomes %25, while the slashes stay.
  EXPECT_NE(run.find("\nfile:///music/a%20b/%231%20100%25.mp3\n"), std::string::npos) << run;

  services.reveal_path(Path("/a/b/c.txt"));
  run = opener.read_run();
  // Revealing a file opens the folder that holds it, so the address ends at "/a/b".
  EXPECT_NE(run.find("\nfile:///a/b\n"), std::string::npos) << run;

  // A relative name that looks like an option reaches the opener as an absolute address.
  services.open_path(Path("-v"));
  run = opener.read_run();
  EXPECT_NE(run.find("\n" + tscommon::local_file_url(tscommon::absolute_path(Path("-v"))) + "\n"),
            std::string::npos)
      << run;
  // The bare name must not appear as an argument, since the opener could read it as an option.
  EXPECT_EQ(run.find("\n-v\n"), std::string::npos) << run;
}

TEST(DesktopServicesTest, AnOpenerThatCannotStartIsOnlyLogged) {
  TempDir dir;
  tscommon::log::Level threshold = tscommon::log::threshold();
  // The failure is logged at debug level, so the threshold is lowered for the call and set back
  // before the checks.
  tscommon::log::set_threshold(tscommon::log::Level::debug);
  LogCapture log;
  tscommon::XdgDesktopServices services((dir / "missing-opener").str());
  EXPECT_NO_THROW(services.open_path(Path("/a/b.txt")));
  tscommon::log::set_threshold(threshold);
  EXPECT_TRUE(log.has("DEBUG Couldn't open /a/b.txt")) << ::testing::PrintToString(log.lines());
}

TEST(DesktopServicesTest, StartsProgramsWithExactArgumentsInTheirFolder) {
  TempDir dir;
  RecordingProgram program(dir);
  Path folder = dir.create_folder("work folder");
  // A shell would split this text at the spaces, run the touch command and expand the star.
  const std::string tricky = "a b; $(touch x) | \"q\" 'r' *";
  tscommon::start_detached({program.program().str(), tricky, ""}, folder);
  // The first line is the working folder and the second the text unchanged. The empty third
  // argument gives an empty line, hence the two line breaks at the end.
  EXPECT_EQ(program.read_run(), folder.str() + "\n" + tricky + "\n\n");
  // The program runs in this folder, so a command run from the argument would have left "x" here.
  EXPECT_FALSE((folder / "x").exists());

  try {
    // Unlike open_path, which logs a failed start, start_detached throws, and the message names
    // the program.
    tscommon::start_detached({(dir / "missing").str()});
    FAIL() << "a missing program started";
  } catch (const std::system_error& e) {
    EXPECT_NE(std::string(e.what()).find((dir / "missing").str()), std::string::npos);
  }
}

TEST(DesktopServicesTest, TheInstalledInstanceIsReplacedAndRestored) {
  TempDir dir;
  auto before = tscommon::desktop_services();
  ASSERT_TRUE(before);
  {
    auto fake = std::make_shared<FakeDesktopServices>(dir.path());
    // Installs the fake for this block; when the block ends the earlier instance must be back,
    // which the last line of the test checks.
    InstalledDesktopServices installed(fake);
    EXPECT_EQ(tscommon::desktop_services(), fake);
    tscommon::desktop_services()->reveal_path(Path("/a/b/c.txt"));
    // The fake records the containing folder, as the real service passes it to the opener.
    EXPECT_EQ(fake->opened, std::vector<Path>{Path("/a/b")});

    Path file = dir.create_file("docs/a.txt", "bytes");
    tscommon::desktop_services()->move_to_trash(file);
    EXPECT_FALSE(file.exists());
    EXPECT_TRUE((fake->trash_folder() / "a.txt").isfile());
    // From here the fake refuses to trash, which lets the test check that a failure reaches the
    // caller and the file stays.
    fake->fail_trash = true;
    Path kept = dir.create_file("docs/b.txt", "bytes");
    EXPECT_THROW(tscommon::desktop_services()->move_to_trash(kept), std::system_error);
    EXPECT_TRUE(kept.isfile());
  }
  EXPECT_EQ(tscommon::desktop_services(), before);
}

struct EncodingCase {
  const char* text;
  const char* encoded;
};

// The encoding works byte by byte and knows nothing of characters: the two UTF-8 bytes of an
// accented letter become %C3%A9, and 0xFF, which is not valid UTF-8, still becomes %FF. The slash
// stays because it separates the folders.
TEST(DesktopServicesTest, PercentEncodesAllButUnreservedBytes) {
  const EncodingCase cases[] = {
      {"/plain/Az09-._~", "/plain/Az09-._~"}, {"/a b/%/#?&=+", "/a%20b/%25/%23%3F%26%3D%2B"},
      {"/caf\xc3\xa9", "/caf%C3%A9"},         {"/bad\xff", "/bad%FF"},
      {"/new\nline", "/new%0Aline"},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tscommon::percent_encode_path(c.text), c.encoded);
  }
}

} // namespace
