/*
 * Drives the application coordinator from folder selection through scanning, loading and saving,
 * with front-ends that record what they are told. A scan or a load of results runs as a job on
 * another thread. The test polls until that job has stopped and then pulses the progress window,
 * which brings the outcome, or an error, back to the polling thread. Expectations about that
 * outcome therefore come after the last pulse. Where timing matters, a scripted scanner takes the
 * place of real matching and semaphores hold the job at a known point. Files live in a temporary
 * folder, and a second coordinator is built where a test must show that state came from disk.
 */
#include "core/app/fennikin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/results/results_file.h"
#include "core/se/scanner_se.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "tscommon/translation.h"

namespace {

using core::AppMessage;
using core::Fennikin;
using testing_support::TempDir;
using tscommon::Path;

// The front-end as the coordinator sees it: records what it is told and answers from a script.
class FakeView : public core::FennikinView {
public:
  // Looks the key up with find() so that reading an absent preference does not create it. The
  // empty optional tells the coordinator that nothing is stored, which differs from a stored value
  // of zero or false.
  std::optional<tscommon::Value> get_default(std::string_view key) override {
    auto it = preferences.find(std::string(key));
    if (it == preferences.end())
      return std::nullopt;
    return it->second;
  }
  void set_default(std::string_view key, const tscommon::Value& value) override {
    preferences[std::string(key)] = value;
  }
  void show_message(const std::string& message) override { messages.push_back(message); }
  void create_results_window() override { ++results_windows_created; }
  void show_results_window() override { ++results_windows_shown; }
  void show_problem_dialog() override { ++problem_dialogs; }

  std::map<std::string, tscommon::Value> preferences;
  std::vector<std::string> messages;
  int results_windows_created = 0;
  int results_windows_shown = 0;
  int problem_dialogs = 0;
};

// Records the coordinator's messages.
class Recorder : public tscommon::Listener<AppMessage> {
public:
  // Listens from construction on, so messages sent earlier are not recorded. Tests build the
  // recorder after their setup when the setup's own notifications should not count.
  explicit Recorder(core::AppBroadcaster& app) : Listener(app) { connect(); }
  void dispatch(AppMessage message) override { received.push_back(message); }
  std::vector<AppMessage> received;
};

// What the progress dialog does: poll until the job has ended, then pulse once more.
void wait_for_job(Fennikin& app) {
  while (app.progress_window().job_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // job_running() turning false says that the job has stopped, not that its outcome has been
  // handled. An error from the job is rethrown by this pulse, so a caller that expects one has to
  // catch it here.
  app.progress_window().pulse();
}

class FennikinTest : public ::testing::Test {
protected:
  // A coordinator built later on this same path reads the lists that the first one saved; one that
  // must start apart needs another folder.
  Path appdata() const { return dir / "appdata"; }

  // Declaration order matters: app takes a reference to view and a path made from dir, so both
  // must be built before it. Destruction runs in reverse, and app goes while they still exist.
  TempDir dir;
  FakeView view;
  Fennikin app{view, appdata()};
};

TEST_F(FennikinTest, FolderSelectionMessages) {
  Recorder recorder(app);
  dir.create_file("music/a.mp3", "a");
  app.add_directory((dir / "music").str());
  app.add_directory((dir / "music").str());
  // This subfolder was not created, yet the expected message is that it is in the list already.
  // Being covered by a listed parent is thus decided before existence on disk.
  app.add_directory((dir / "music/sub").str());
  app.add_directory((dir / "missing").str());
  const std::string music = (dir / "music").str();
  EXPECT_EQ(view.messages,
            (std::vector<std::string>{"'" + music + "' already is in the list.",
                                      "'" + music + "/sub' already is in the list.",
                                      "'" + (dir / "missing").str() + "' does not exist."}));
  // Four calls give one notification: the three refused folders change nothing and announce
  // nothing.
  EXPECT_EQ(recorder.received, std::vector<AppMessage>{AppMessage::directories_changed});
}

TEST_F(FennikinTest, RemovingDirectoriesStopsAtAnIndexOutOfRange) {
  for (std::string name : {"a", "b", "c"}) {
    dir.create_folder(name);
    app.add_directory((dir / name).str());
  }
  Recorder recorder(app);
  // Both indexes refer to the list as it stands before the call. With a, b, c, removing 0 first
  // and then counting afresh would move c to index 1 and leave 2 out of range; the expected
  // remainder is b alone. The two removals share one notification.
  app.remove_directories({0, 2});
  EXPECT_EQ(app.directories().roots(), std::vector<Path>{dir / "b"});
  EXPECT_EQ(recorder.received.size(), 1u);
  app.remove_directories({5});
  EXPECT_EQ(recorder.received.size(), 1u) << "no notification after an index out of range";
}

TEST_F(FennikinTest, ScanFindsDuplicatesAndShowsTheResultsWindow) {
  dir.create_file("tree/a.bin", "same bytes");
  dir.create_file("tree/b.bin", "same bytes");
  // The third file differs in content and in length, 11 bytes against 10, so the group must hold
  // two files and not three.
  dir.create_file("tree/c.bin", "other bytes");
  app.add_directory((dir / "tree").str());
  app.options()["scan_type"] = static_cast<int>(core::ScanType::Contents);
  app.options()["size_threshold"] = 0;
  app.start_scanning();
  EXPECT_EQ(view.results_windows_created, 1) << "the table is replaced before the job starts";
  wait_for_job(app);
  ASSERT_EQ(app.results().groups().size(), 1u);
  EXPECT_EQ(app.results().groups()[0]->size(), 2u);
  EXPECT_EQ(view.results_windows_shown, 1);
  EXPECT_TRUE(view.messages.empty());
}

TEST_F(FennikinTest, ScanMessages) {
  dir.create_folder("empty");
  app.add_directory((dir / "empty").str());
  app.start_scanning();
  // Read without waiting, because this refusal is given inside start_scanning() before any job
  // exists. That is also why no results window has been created.
  EXPECT_EQ(view.messages.back(), "The selected directories contain no scannable file.");
  EXPECT_EQ(view.results_windows_created, 0);

  dir.create_file("empty/one.bin", "alone");
  app.options()["scan_type"] = static_cast<int>(core::ScanType::Contents);
  app.start_scanning();
  wait_for_job(app);
  EXPECT_EQ(view.messages.back(), "No duplicates found.");
  // A scan that does start replaces the table even when it finds nothing; the window is shown only
  // if there are groups.
  EXPECT_EQ(view.results_windows_created, 1);
  EXPECT_EQ(view.results_windows_shown, 0);
}

// A coordinator whose scanner runs a function of the test instead of matching.
class ScriptedScanner : public core::se::ScannerSE {
public:
  explicit ScriptedScanner(std::function<void()> script) : script_(std::move(script)) {}

protected:
  // Runs on the job's thread. Cancellation is checked before the script, so one requested while
  // the script blocks is noticed only by code that runs after it. The empty result makes an
  // undisturbed scan end with "No duplicates found." even when the files on disk are identical.
  std::vector<core::Match> _getmatches(std::vector<core::FilePtr>, tscommon::Job& j) override {
    j.check_if_cancelled();
    script_();
    return {};
  }

private:
  std::function<void()> script_;
};

class ScriptedFennikin : public Fennikin {
public:
  ScriptedFennikin(core::FennikinView& view, Path appdata, std::function<void()> script)
      : Fennikin(view, std::move(appdata)), script_(std::move(script)) {}

  // Changes the scanner factory and keeps the rest of the base profile. The factory holds its own
  // copy of the script, so it does not refer back to this object. A call made while the Fennikin
  // base is being constructed would reach Fennikin::mode() instead, since script_ does not exist
  // yet.
  core::ModeProfile mode() const override {
    core::ModeProfile profile = Fennikin::mode();
    profile.make_scanner = [script = script_] { return std::make_unique<ScriptedScanner>(script); };
    return profile;
  }

private:
  std::function<void()> script_;
};

TEST_F(FennikinTest, AnErrorInAScanReachesThePollingThreadWithItsTypeAndText) {
  dir.create_file("tree/a.bin", "x");
  const std::thread::id polling = std::this_thread::get_id();
  // Written by the script on the job's thread and read here only once the job has stopped.
  std::thread::id worker;
  ScriptedFennikin scripted(view, appdata(), [&] {
    worker = std::this_thread::get_id();
    throw std::out_of_range("disk gone");
  });
  scripted.add_directory((dir / "tree").str());
  scripted.start_scanning();
  // The loop of wait_for_job() is written out so that the try block holds nothing but the pulse
  // that should throw.
  while (scripted.progress_window().job_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  try {
    scripted.progress_window().pulse();
    FAIL() << "the error did not reach the polling thread";
  } catch (const std::out_of_range& e) {
    // Catching std::out_of_range checks the type as well as the text: an error passed on as a
    // plain std::exception would not match this handler and would fail the test.
    EXPECT_STREQ(e.what(), "disk gone");
    EXPECT_NE(worker, polling);
    EXPECT_NE(scripted.progress_window().last_traceback().find("std::out_of_range: disk gone"),
              std::string::npos);
  }
}

TEST_F(FennikinTest, AJobStartedWhileAnotherRunsIsRefusedAndTheFirstGoesOn) {
  dir.create_file("tree/a.bin", "same");
  dir.create_file("tree/b.bin", "same");
  // The first semaphore tells the test that the job is inside the script, the second keeps it
  // there. Without the hold, the scan could finish before the two refused attempts. Both are
  // declared before the coordinator because the script refers to them and they must outlive it.
  std::binary_semaphore started{0}, go_on{0};
  ScriptedFennikin scripted(view, appdata(), [&] {
    started.release();
    go_on.acquire();
  });
  scripted.add_directory((dir / "tree").str());
  ASSERT_TRUE(scripted.start_scanning());
  started.acquire();
  const std::string refused = "A previous action is still hanging in there. You can't start a new "
                              "one yet. Wait a few seconds, then try again.";
  // No such file was created, and still the sole message is the refusal: the running job is
  // checked before anything is said about the file.
  scripted.load_from(dir / "results.fennikin");
  EXPECT_EQ(view.messages, std::vector<std::string>{refused});
  EXPECT_FALSE(scripted.start_scanning());
  EXPECT_EQ(view.messages, (std::vector<std::string>{refused, refused}));
  EXPECT_EQ(view.results_windows_created, 1) << "the refused scan replaced no table";
  go_on.release();
  wait_for_job(scripted);
  EXPECT_EQ(view.messages.back(), "No duplicates found.") << "the scan ended as it would have";
}

// A front-end without dialogs, as a terminal has: it reads the job's texts from the progress
// window's fields, pulses until the job has ended, and asks nothing.
class TerminalFrontEnd : public core::FennikinView,
                         public tscommon::gui::ProgressWindowView,
                         public tscommon::gui::TextFieldView {
public:
  using MakeApp = std::function<std::unique_ptr<Fennikin>(core::FennikinView&)>;
  // The coordinator needs its view at construction and the view owns the coordinator, so a factory
  // receives the half-built view. The views are attached in the body, once app is set, because
  // refresh() reads through app.
  explicit TerminalFrontEnd(const MakeApp& make_app) : app(make_app(*this)) {
    auto& window = app->progress_window();
    window.set_view(this);
    window.jobdesc_textfield().set_view(this);
    window.progressdesc_textfield().set_view(this);
  }
  // The window and its text fields hold plain pointers to this object, so they are cleared before
  // any member is destroyed. Otherwise an update during teardown could reach a view that is partly
  // gone.
  ~TerminalFrontEnd() override {
    auto& window = app->progress_window();
    window.progressdesc_textfield().set_view(nullptr);
    window.jobdesc_textfield().set_view(nullptr);
    window.set_view(nullptr);
  }

  void show_message(const std::string& message) override { lines.push_back(message); }
  void show() override { lines.push_back("started"); }
  void close() override { lines.push_back("ended"); }
  void set_progress(int progress) override { last_progress = progress; }
  // One view serves both text fields and the call does not say which of them changed, so both
  // texts are copied each time.
  void refresh() override {
    title = app->progress_window().jobdesc_textfield().text();
    description = app->progress_window().progressdesc_textfield().text();
  }
  void pulse_until_the_end() {
    while (app->progress_window().job_running())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    app->progress_window().pulse();
  }

  std::vector<std::string> lines;
  std::string title, description;
  std::optional<int> last_progress;
  // Declared last so that the members above already exist when the factory runs and the new
  // coordinator calls back. It is also the first member destroyed, before the lists and texts that
  // such calls write to.
  std::unique_ptr<Fennikin> app;
};

TEST_F(FennikinTest, ATerminalFrontEndDrivesTheScanThroughTheProgressWindow) {
  dir.create_file("tree/a.bin", "same bytes");
  dir.create_file("tree/b.bin", "same bytes");
  TerminalFrontEnd terminal(
      [&](core::FennikinView& v) { return std::make_unique<Fennikin>(v, appdata()); });
  Fennikin& front = *terminal.app;
  front.add_directory((dir / "tree").str());
  front.options()["scan_type"] = static_cast<int>(core::ScanType::Contents);
  ASSERT_TRUE(front.start_scanning());
  // The title is in place as soon as start_scanning() returns, before any pulse.
  EXPECT_EQ(terminal.title, "Scanning for duplicates");
  terminal.pulse_until_the_end();
  // When duplicates are found no message is shown, so the window's opening and closing are the
  // only lines.
  EXPECT_EQ(terminal.lines, (std::vector<std::string>{"started", "ended"}));
  ASSERT_EQ(front.results().groups().size(), 1u);
  EXPECT_EQ(front.discarded_file_count(), 0u);

  // Nothing to scan: told why, and no job to wait for.
  dir.create_folder("empty");
  front.remove_directories({0});
  front.add_directory((dir / "empty").str());
  EXPECT_FALSE(front.start_scanning());
  EXPECT_EQ(terminal.lines.back(), "The selected directories contain no scannable file.");
  // A front-end that ignored the false return and polled anyway would stop at once instead of
  // waiting for a job that was not started.
  EXPECT_FALSE(front.progress_window().job_running());
}

TEST_F(FennikinTest, ATerminalFrontEndCancelsTheScanQuietly) {
  dir.create_file("tree/a.bin", "same bytes");
  dir.create_file("tree/b.bin", "same bytes");
  std::binary_semaphore matching{0}, go_on{0};
  TerminalFrontEnd terminal([&](core::FennikinView& v) {
    return std::make_unique<ScriptedFennikin>(v, appdata(), [&] {
      matching.release();
      go_on.acquire();
    });
  });
  Fennikin& front = *terminal.app;
  front.add_directory((dir / "tree").str());
  ASSERT_TRUE(front.start_scanning());
  // From here the job stands still inside the script, so the description read after the next pulse
  // cannot change under the test.
  matching.acquire();
  front.progress_window().pulse();
  EXPECT_EQ(terminal.description, "Collecting files to scan");
  // Cancelled while the job is still held. Released first, the scan could end normally and add "No
  // duplicates found." to the lines.
  front.progress_window().cancel();
  go_on.release();
  terminal.pulse_until_the_end();
  EXPECT_TRUE(front.progress_window().job_cancelled());
  EXPECT_EQ(terminal.lines, (std::vector<std::string>{"started", "ended"}))
      << "a cancelled scan tells nothing more";
  EXPECT_TRUE(front.results().groups().empty());
}

// Marks every text that goes through translation.
class MarkedTranslation {
public:
  // The translation function is shared by the whole program, so the destructor removes it again.
  // That also happens when a failed ASSERT leaves the test early, and later tests see unmarked
  // texts.
  MarkedTranslation() {
    tscommon::set_tr([](std::string_view text, std::optional<std::string_view>) {
      return "«" + std::string(text) + "»";
    });
  }
  ~MarkedTranslation() { tscommon::clear_tr(); }
};

TEST_F(FennikinTest, TextsShownToTheUserAreTranslated) {
  MarkedTranslation translation;
  dir.create_file("tree/a.bin", "x");
  std::binary_semaphore matching{0}, go_on{0};
  TerminalFrontEnd terminal([&](core::FennikinView& v) {
    return std::make_unique<ScriptedFennikin>(v, appdata(), [&] {
      matching.release();
      go_on.acquire();
    });
  });
  Fennikin& front = *terminal.app;
  front.add_directory((dir / "missing").str());
  // A single pair of marks must enclose the finished sentence, path included. A text translated
  // twice or in pieces would show extra marks.
  EXPECT_EQ(terminal.lines.back(), "«'" + (dir / "missing").str() + "' does not exist.»");
  front.add_directory((dir / "tree").str());
  ASSERT_TRUE(front.start_scanning());
  matching.acquire();
  front.progress_window().pulse();
  EXPECT_EQ(terminal.title, "«Scanning for duplicates»");
  EXPECT_EQ(terminal.description, "«Collecting files to scan»");
  go_on.release();
  terminal.pulse_until_the_end();
  EXPECT_EQ(terminal.lines.back(), "«No duplicates found.»");
  // rfind() with position 0 tries a match only at the start, so a result of 0 means "begins with".
  // The remainder, which holds sizes, is left open.
  EXPECT_EQ(front.stat_line().rfind("«0 / 0 (", 0), 0u) << front.stat_line();
}

TEST_F(FennikinTest, LoadingAFileThatIsNotResultsLeavesTheResultsAlone) {
  const Path bad = dir.create_file("bad.fennikin", "not xml at all <");
  app.load_from(bad);
  wait_for_job(app);
  ASSERT_FALSE(view.messages.empty());
  EXPECT_EQ(view.messages.back().rfind("Could not load file: ", 0), 0u) << view.messages.back();
  EXPECT_EQ(view.results_windows_shown, 0);
  // A load replaces the table only when the file could be read, unlike a scan, which replaces it
  // before its job starts.
  EXPECT_EQ(view.results_windows_created, 0);
}

TEST_F(FennikinTest, SavedResultsLoadBackThroughTheFileFactory) {
  dir.create_file("tree/a.bin", "same bytes");
  dir.create_file("tree/b.bin", "same bytes");
  app.add_directory((dir / "tree").str());
  app.options()["scan_type"] = static_cast<int>(core::ScanType::Contents);
  app.start_scanning();
  wait_for_job(app);
  app.mark_all();
  // Saving is done when the call returns, so no wait is needed; loading below runs as a job and
  // does need one.
  app.save_as(dir / "out.fennikin");
  EXPECT_FALSE(app.results().is_modified());

  FakeView other_view;
  Fennikin other(other_view, dir / "other-appdata");
  other.load_from(dir / "out.fennikin");
  wait_for_job(other);
  ASSERT_EQ(other.results().groups().size(), 1u);
  // mark_all() marked one file of the pair, as the group's reference is not markable, and that
  // mark has to survive the round trip.
  EXPECT_EQ(other.results().mark_count(), 1u);
  EXPECT_EQ(other_view.results_windows_created, 1);
  EXPECT_EQ(other_view.results_windows_shown, 1);
}

TEST_F(FennikinTest, WriteFailuresAreReported) {
  // Saving does not create missing parent folders. The failure is reported through the view and no
  // exception leaves either call, so the second one still runs.
  app.save_as(dir / "no/such/folder/out.fennikin");
  app.save_directories_as(dir / "no/such/folder/dirs.fennikindirs");
  ASSERT_EQ(view.messages.size(), 2u);
  for (const std::string& message : view.messages)
    EXPECT_EQ(message.rfind("Couldn't write to file: ", 0), 0u) << message;
}

TEST_F(FennikinTest, StatLineCountsDiscardedFiles) {
  core::Results& results = app.results();
  // With nothing discarded the coordinator adds no suffix and gives the results' own line
  // unchanged.
  EXPECT_EQ(app.stat_line(), results.stat_line());
  // B matches both A (86 %) and C (89 %), but A and C only 75 %: B and C make the group and A,
  // claimed by it, is discarded.
  dir.create_file("t/alpha beta gamma.txt", "1");
  dir.create_file("t/alpha beta gamma delta.txt", "2");
  dir.create_file("t/alpha beta gamma delta epsilon.txt", "3");
  app.add_directory((dir / "t").str());
  app.options()["scan_type"] = static_cast<int>(core::ScanType::Filename);
  // A percentage is twice the shared words over the words of both names: A and B give 2*3/(3+4) =
  // 86, B and C 2*4/(4+5) = 89, A and C 2*3/(3+5) = 75. A threshold of 80 accepts the first two
  // and rejects the last. The figures need words to count equally, hence no weighting.
  app.options()["min_match_percentage"] = 80;
  app.options()["word_weighting"] = false;
  app.options()["size_threshold"] = 0;
  app.start_scanning();
  wait_for_job(app);
  ASSERT_EQ(app.discarded_file_count(), 1u);
  EXPECT_EQ(app.stat_line(), results.stat_line() + " (" +
                                 std::to_string(app.discarded_file_count()) + " discarded)");
}

TEST_F(FennikinTest, ListsRoundTripThroughTheApplicationDataFolder) {
  dir.create_folder("chosen/sub");
  app.add_directory((dir / "chosen").str());
  app.directories().set_state(dir / "chosen/sub", core::DirectoryState::Reference);
  app.ignore_list().Ignore("/a", "/b");
  app.exclude_list().add("^tmp");
  app.exclude_list().mark("^tmp");
  Recorder recorder(app);
  app.save();
  EXPECT_EQ(recorder.received, std::vector<AppMessage>{AppMessage::save_session});

  FakeView other_view;
  // A fresh coordinator on the same folder has none of the first one's memory, so whatever it
  // knows after load() was read from the saved files.
  Fennikin other(other_view, appdata());
  other.load();
  EXPECT_EQ(other.directories().roots(), std::vector<Path>{dir / "chosen"});
  EXPECT_EQ(other.directories().get_state(dir / "chosen/sub"), core::DirectoryState::Reference);
  // Asked in the opposite order from the one stored: an ignored pair has no direction.
  EXPECT_TRUE(other.ignore_list().AreIgnored("/b", "/a"));
  EXPECT_TRUE(other.exclude_list().is_marked("^tmp"));
}

TEST_F(FennikinTest, ADirectoriesFileLoadsInPlaceOfTheSelectionAndKeepsTheExclusions) {
  dir.create_file("kept/a.bin", "same bytes");
  dir.create_file("kept/b.bin", "same bytes");
  dir.create_file("kept/skip.bin", "same bytes");
  dir.create_folder("other");
  app.add_directory((dir / "kept").str());
  app.save_directories_as(dir / "chosen.fennikindirs");
  app.remove_directories({0});
  app.add_directory((dir / "other").str());
  // Added after the directories file was written, so the exclusion cannot come from that file; it
  // can only have stayed in place through the load.
  app.exclude_list().add("^skip");
  app.exclude_list().mark("^skip");

  Recorder recorder(app);
  app.load_directories(dir / "chosen.fennikindirs");
  // Dropping the old selection and adding the loaded one is announced once, not once per folder.
  EXPECT_EQ(recorder.received, std::vector<AppMessage>{AppMessage::directories_changed});
  EXPECT_EQ(app.directories().roots(), std::vector<Path>{dir / "kept"});
  app.options()["scan_type"] = static_cast<int>(core::ScanType::Contents);
  app.start_scanning();
  wait_for_job(app);
  ASSERT_EQ(app.results().groups().size(), 1u);
  EXPECT_EQ(app.results().groups()[0]->size(), 2u) << "skip.bin stays excluded";
}

TEST_F(FennikinTest, ADamagedListFileIsSetAsideAndStartUpGoesOn) {
  testing_support::LogCapture log;
  dir.create_file("appdata/ignore_list.xml", "<ignore_list><file path=");
  // The length is given explicitly because a string built from a literal of null characters would
  // stop at the first one and be empty.
  dir.create_file("appdata/last_directories.xml", std::string(100, '\0'));
  app.load();
  EXPECT_EQ(app.ignore_list().size(), 0u);
  EXPECT_EQ(app.directories().size(), 0u);
  EXPECT_TRUE((appdata() / "ignore_list.xml.damaged").exists());
  EXPECT_TRUE((appdata() / "last_directories.xml.damaged").exists());
  EXPECT_TRUE(log.has("set aside"));
  app.save();
  // The damaged copy carries its own suffix, so writing a new list under the usual name does not
  // touch it.
  EXPECT_TRUE((appdata() / "ignore_list.xml.damaged").exists()) << "saving kept the damaged file";
}

TEST_F(FennikinTest, FilterEscaping) {
  // With escaping on, a dot and parentheses stand for themselves while a star still matches any
  // run of characters: "a.b" misses "axb literal", and "a*b" finds "axyzb star". With escaping off
  // the filter is a regular expression, so the dot in "a.b" accepts the x.
  struct Case {
    const char* name;
    bool escape;
    const char* filter;
    bool matches;
  } cases[] = {
      {"a.b literal", true, "a.b", true},  {"axb literal", true, "a.b", false},
      {"axb regex", false, "a.b", true},   {"axyzb star", true, "a*b", true},
      {"a(b) parens", true, "a(b)", true}, {"nothing", true, "zzz", false},
  };
  for (const auto& c : cases) {
    auto file = std::make_shared<core::File>(Path("/x/") / Path(c.name));
    file->set_stat(1, 0);
    // The reference matches none of the filters, so each outcome depends on the other file. If
    // that one is filtered out as well, the group disappears from the list.
    auto ref = std::make_shared<core::File>(Path("/y/ref"));
    ref->set_stat(1, 0);
    auto group = std::make_shared<core::Group>();
    group->add_match({ref, file, 100});
    app.results().set_groups({group});
    app.options()["escape_filter_regexp"] = c.escape;
    app.apply_filter(c.filter);
    EXPECT_EQ(app.results().groups().size(), c.matches ? 1u : 0u) << c.name << " / " << c.filter;
    app.apply_filter("");
  }
}

TEST_F(FennikinTest, ThePictureCacheFileFollowsItsOptionsAndIsCleared) {
  EXPECT_EQ(app._get_picture_cache_path(), appdata() / "cached_pictures.db");
  app.options()["picture_cache_type"] = "shelve";
  EXPECT_EQ(app._get_picture_cache_path(), appdata() / "cached_pictures.shelve");
  dir.create_file("appdata/cached_pictures.shelve", "cache");
  dir.create_file("appdata/cached_pictures.db", "other cache");
  app.clear_picture_cache();
  EXPECT_FALSE((appdata() / "cached_pictures.shelve").exists());
  EXPECT_TRUE((appdata() / "cached_pictures.db").exists()) << "only the cache in use goes";
  // The file is gone already; clearing a cache that does not exist must pass quietly.
  app.clear_picture_cache();

  // An explicit path wins over the cache type: the type is still "shelve" here, yet the path is
  // used as given, extension included.
  app.options()["picture_cache_path"] = (dir / "mine.db").str();
  EXPECT_EQ(app._get_picture_cache_path(), dir / "mine.db");
}

TEST_F(FennikinTest, ToggleSelectedMarkState) {
  auto make = [](const char* path) {
    auto file = std::make_shared<core::File>(Path(path));
    file->set_stat(1, 0);
    return file;
  };
  auto ref = make("/r"), one = make("/one"), two = make("/two");
  auto group = std::make_shared<core::Group>();
  group->add_match({ref, one, 100});
  group->add_match({ref, two, 100});
  // A group takes in files that all match one another, so the pair of one and two is needed
  // besides their matches with the reference.
  group->add_match({one, two, 100});
  app.results().set_groups({group});
  app.mark_dupe(one, true);
  app._select_dupes({ref, one, two});
  app.toggle_selected_mark_state();
  EXPECT_TRUE(app.results().is_marked(one));
  EXPECT_TRUE(app.results().is_marked(two)) << "a mixed selection becomes all marked";
  // Now both duplicates are marked, so the toggle clears them. The reference is selected too but
  // does not make the selection count as mixed; if it did, this call would mark everything again.
  app.toggle_selected_mark_state();
  EXPECT_FALSE(app.results().is_marked(one));
  EXPECT_FALSE(app.results().is_marked(two));
}

TEST_F(FennikinTest, DisplayInfoFallsBackToDashes) {
  testing_support::LogCapture log;
  auto info = app.get_display_info(nullptr, nullptr);
  EXPECT_EQ(info.size(), 8u);
  EXPECT_EQ(info["name"], "---");
  // The base File has no display record of its own.
  auto file = std::make_shared<core::File>(Path("/f"));
  auto group = std::make_shared<core::Group>();
  // The failure to get a display record is caught and logged with the file's path, and the caller
  // receives dashes instead of an exception.
  info = app.get_display_info(file, group);
  EXPECT_EQ(info["size"], "---");
  EXPECT_TRUE(log.has("on GetDisplayInfo for /f"));
}

TEST_F(FennikinTest, DefaultsConvertToTheFallbackKind) {
  view.preferences["Number"] = "42";
  view.preferences["Word"] = "forty";
  // The kind of the fallback decides the conversion: "42" becomes the number 42 beside an integer
  // fallback, while "forty" cannot be converted and gives the fallback 7. Without a fallback the
  // stored value comes back as it is, or nothing if the key is absent.
  EXPECT_EQ(app.get_default("Number", 0), tscommon::Value(42));
  EXPECT_EQ(app.get_default("Word", 7), tscommon::Value(7));
  EXPECT_EQ(app.get_default("Word"), tscommon::Value("forty"));
  EXPECT_EQ(app.get_default("Missing"), std::nullopt);
  app.set_default("Key", true);
  EXPECT_EQ(view.preferences["Key"], tscommon::Value(true));
}

TEST_F(FennikinTest, TheModeChoosesFileClassesScannerAndMetadata) {
  // Same artist and title, other audio: a Music tag scan pairs them; a Standard scan of their
  // contents does not.
  const Path music = dir.create_folder("music");
  // The macro must be a string literal set by the build, since it is joined to the rest of the
  // path at compile time. The samples are copied so that the scan works on the temporary folder.
  Path(FENNIKIN_TEST_DATA "/music/tone440.mp3").copy(music / Path("a.mp3"));
  Path(FENNIKIN_TEST_DATA "/music/tone880.mp3").copy(music / Path("b.mp3"));
  dir.create_file("music/notes.txt", "not audio");
  app.add_directory(music.str());

  app.set_app_mode(core::AppMode::Music);
  app.options()["scan_type"] = static_cast<int>(core::ScanType::Tag);
  app.options()["scanned_tags"] = tscommon::Value::List{"artist", "title"};
  app.start_scanning();
  wait_for_job(app);
  ASSERT_EQ(app.results().groups().size(), 1u);
  // Refers to a group owned by the current results, so it must not be used after the second scan
  // below has replaced them.
  const auto& group = *app.results().groups()[0];
  EXPECT_EQ(group.size(), 2u);
  EXPECT_EQ(group[0]->class_name(), "MusicFile");
  EXPECT_EQ(app.get_display_info(group[1], app.results().groups()[0]).count("bitrate"), 1u);

  app.set_app_mode(core::AppMode::Standard);
  app.options()["scan_type"] = static_cast<int>(core::ScanType::Contents);
  app.start_scanning();
  wait_for_job(app);
  // The same coordinator has changed mode, so the empty list shows both that contents were
  // compared and that the earlier Music group was not kept.
  EXPECT_TRUE(app.results().groups().empty());
}

} // namespace
