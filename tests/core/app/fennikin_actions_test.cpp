/*
 * Drives the coordinator's actions on results, such as deleting, copying, moving, ignoring,
 * renaming and re-prioritizing, with fakes in place of the user and the desktop. The fake views
 * answer at once and record what they were asked; file actions run as jobs, and wait_for_job must
 * come before their effects are checked. Tests put groups into the results, mark or select files
 * and call an action, then look at the files, the results, the messages and the problems. The last
 * test repeats this over many random small trees with failures injected between the scan and the
 * job.
 */
#include "core/app/fennikin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/gui/ignore_list_dialog.h"
#include "core/gui/problem_dialog.h"
#include "support/fake_desktop_services.h"
#include "support/fake_results_owner.h"
#include "support/temp_dir.h"
#include "support/test_mount.h"

namespace {

using core::Fennikin;
using core::FilePtr;
using core::GroupPtr;
using core::LinkType;
using testing_support::FakeDesktopServices;
using testing_support::InstalledDesktopServices;
using testing_support::make_group;
using testing_support::read_file;
using testing_support::TempDir;
using tscommon::Path;

// The deletion options dialog: proceeds with the choices it was given.
class FakeDeletionView : public core::gui::DeletionOptionsView {
public:
  // The model belongs to the coordinator, so the view must not be used after it is gone.
  explicit FakeDeletionView(core::gui::DeletionOptions& model) : model_(model) {}
  // The choices are written to the model before the answer is returned, even when that answer is
  // to decline.
  bool show() override {
    model_.set_link_deleted(link.has_value());
    if (link)
      model_.set_link_type(*link);
    model_.set_direct(direct);
    return accept;
  }
  void update_msg(const std::string& msg) override { message = msg; }

  std::optional<LinkType> link;
  bool direct = false;
  bool accept = true;
  std::string message;

private:
  core::gui::DeletionOptions& model_;
};

class FakeView : public core::FennikinView {
public:
  // A key that was not set gives nullopt, so the caller sees a preference that does not exist.
  std::optional<tscommon::Value> get_default(std::string_view key) override {
    auto it = preferences.find(std::string(key));
    return it == preferences.end() ? std::nullopt : std::optional(it->second);
  }
  void show_message(const std::string& message) override { messages.push_back(message); }
  // The prompt is recorded before the answer, so a test can check the wording of a question that
  // was declined.
  bool ask_yes_no(const std::string& prompt) override {
    questions.push_back(prompt);
    return answer;
  }
  void show_problem_dialog() override {
    ++problem_dialogs;
    // The hook runs at the moment the dialog would appear, which lets a test see what the dialog
    // holds just then and not after the job.
    if (showing_problems)
      showing_problems();
  }
  std::string select_dest_folder(const std::string& prompt) override {
    questions.push_back(prompt);
    return destination;
  }

  std::map<std::string, tscommon::Value> preferences;
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  bool answer = true;
  std::string destination;
  int problem_dialogs = 0;
  std::function<void()> showing_problems;
};

// The names of the coordinator's messages, in the order sent.
class MessageLog : public tscommon::Listener<core::AppMessage> {
public:
  using Listener::Listener;
  // Messages arrive only after connect() has been called on the log.
  void dispatch(core::AppMessage message) override {
    names.emplace_back(core::message_name(message));
  }
  std::vector<std::string> names;
};

// The window is pulsed once more after the job has ended, on the test's own thread. Results,
// messages and problems are read only after this returns.
void wait_for_job(Fennikin& app) {
  while (app.progress_window().job_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  app.progress_window().pulse();
}

// Size and time are recorded now, so whatever a test changes in the file afterwards counts as a
// change since the scan.
FilePtr scanned(const Path& path) {
  auto file = std::make_shared<core::File>(path);
  file->read_all_info({"size", "mtime"});
  return file;
}

// stat follows links, so this is also true of a symbolic link and its target; a test that must
// tell them apart checks islink as well.
bool same_inode(const Path& a, const Path& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.str().c_str(), &sa) == 0 && ::stat(b.str().c_str(), &sb) == 0 &&
         sa.st_ino == sb.st_ino && sa.st_dev == sb.st_dev;
}

// Members are built from top to bottom: the services are installed and the view exists before the
// coordinator that works with them. The deletion view comes last because it needs the
// coordinator's model.
class FennikinActionsTest : public ::testing::Test {
protected:
  FennikinActionsTest() { app.deletion_options().set_view(&deletion_view); }
  // The deletion view is destroyed before the coordinator, so it is detached first, while both
  // still exist.
  ~FennikinActionsTest() override { app.deletion_options().set_view(nullptr); }

  TempDir dir;
  std::shared_ptr<FakeDesktopServices> services =
      std::make_shared<FakeDesktopServices>(dir / "desktop");
  InstalledDesktopServices installed{services};
  FakeView view;
  Fennikin app{view, dir / "appdata"};
  FakeDeletionView deletion_view{app.deletion_options()};
};

TEST_F(FennikinActionsTest, DeleteMarkedLeavesFailuresMarkedAndListed) {
  const FilePtr ref = scanned(dir.create_file("r/a", "bytes"));
  const FilePtr good = scanned(dir.create_file("d1/a", "bytes"));
  const FilePtr changed = scanned(dir.create_file("d2/a", "bytes"));
  const FilePtr unmarked = scanned(dir.create_file("d3/a", "bytes"));
  // The first file is the reference of the group and the others are its duplicates.
  app.results().set_groups({make_group({ref, good, changed, unmarked})});

  // With nothing marked no job starts, so there is nothing to wait for.
  app.delete_marked();
  EXPECT_EQ(view.messages.back(), "There are no marked duplicates. Nothing has been done.");

  app.results().mark(good);
  app.results().mark(changed);
  // The rewrite comes after scanned() and has another length than the 5 bytes recorded.
  dir.create_file("d2/a", "rewritten since");
  deletion_view.link = LinkType::Hard;
  app.delete_marked();
  wait_for_job(app);

  // The count covers both marked files, including the one that will fail, since the dialog comes
  // before the job.
  EXPECT_EQ(deletion_view.message, "You are sending 2 file(s) to the Trash.");
  EXPECT_TRUE(same_inode(good->path(), ref->path()));
  EXPECT_EQ(read_file(changed->path()), "rewritten since");
  ASSERT_EQ(app.results().problems().size(), 1U);
  EXPECT_EQ(app.results().problems()[0].file, changed);
  EXPECT_NE(app.results().problems()[0].message.find("changed since the scan"), std::string::npos);
  EXPECT_TRUE(app.results().is_marked(changed));
  EXPECT_EQ(app.results().mark_count(), 1U);
  // The duplicate that was dealt with has left the results, while the failed one stays marked for
  // another try.
  EXPECT_FALSE(app.results().get_group_of_duplicate(good.get()));
  EXPECT_EQ(view.problem_dialogs, 1);

  // Declining the options changes nothing.
  deletion_view.accept = false;
  app.delete_marked();
  EXPECT_FALSE(app.progress_window().job_running());
  EXPECT_EQ(read_file(changed->path()), "rewritten since");
}

TEST_F(FennikinActionsTest, AJobWithProblemsShowsThemRefreshedInTheProblemDialog) {
  dir.create_folder("root");
  app.add_directory((dir / "root").str());
  view.destination = (dir / "dest").str();
  // Each job runs against the same coordinator, so its problems must replace those of the job
  // before.
  const struct {
    const char* name;
    std::function<void()> run;
    // Makes the job fail on the file: a copy or move misses it, a deletion finds it changed
    // (a file already gone counts as deleted).
    bool rewrite;
  } jobs[] = {
      {"copy", [&] { app.copy_or_move_marked(/*copy=*/true); }, false},
      {"move", [&] { app.copy_or_move_marked(/*copy=*/false); }, false},
      {"delete", [&] { app.delete_marked(); }, true},
  };
  // The reference is kept over all rounds: it is one dialog that has to refresh its rows.
  core::gui::ProblemDialog& dialog = app.problem_dialog();
  for (const auto& job : jobs) {
    const FilePtr ref = scanned(dir.create_file(std::string("root/") + job.name + "/r", "x"));
    const FilePtr gone = scanned(dir.create_file(std::string("root/") + job.name + "/g", "x"));
    app.results().set_groups({make_group({ref, gone})});
    app.results().mark(gone);
    if (job.rewrite)
      dir.create_file(std::string("root/") + job.name + "/g", "rewritten");
    else
      gone->path().remove();
    std::vector<FilePtr> listed;
    // The hook refers to this round's list. The next round sets a new hook before it starts its
    // job.
    view.showing_problems = [&] {
      for (std::size_t i = 0; i < dialog.problem_table().size(); ++i)
        listed.push_back(dynamic_cast<core::gui::ProblemRow&>(dialog.problem_table()[i]).dupe());
    };
    const int shown = view.problem_dialogs;
    job.run();
    wait_for_job(app);
    EXPECT_EQ(view.problem_dialogs, shown + 1) << job.name;
    // The rows were collected while the dialog was being shown, so a refresh that came only later
    // would leave this list empty or old.
    EXPECT_EQ(listed, std::vector<FilePtr>{gone}) << job.name << ": rows when shown";
    EXPECT_EQ(dialog.selected_dupe(), gone) << job.name << ": the selection is of the new rows";
  }
}

TEST_F(FennikinActionsTest, EachActionSendsTheMessageItsModelsNeed) {
  MessageLog log(app);
  log.connect();
  // The sizes differ so that the re-prioritize case has an effect: the key is the negative size,
  // the smallest key wins, and "a" with -30 takes the reference's place.
  const FilePtr ref = testing_support::make_file("/m/ref", 10);
  const FilePtr a = testing_support::make_file("/m/a", 30);
  const FilePtr b = testing_support::make_file("/m/b", 20);
  // The first message is for changes after which the selection may stay, the second for those that
  // need a full refresh.
  const std::string keep = "results_changed_but_keep_selection";
  const std::string changed = "results_changed";
  const struct {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> expected;
  } cases[] = {
      {"remove selected", [&] { app.remove_selected(); }, {keep}},
      {"remove selected, declined",
       [&] {
         view.answer = false;
         app.remove_selected();
       },
       {}},
      {"remove marked",
       [&] {
         app.results().mark(a);
         app.remove_marked();
       },
       {changed}},
      {"ignore", [&] { app.add_selected_to_ignore_list(); }, {keep}},
      {"make reference, grouped", [&] { app.make_selected_reference(); }, {changed}},
      {"make reference, duplicates only",
       [&] {
         // The same action as in the case before, but with only duplicates shown the selection has
         // to be kept.
         app.power_marker = true;
         app.make_selected_reference();
       },
       {keep}},
      {"rename", [&] { app.rename_selected("c"); }, {}},
      {"open", [&] { app.open_selected(); }, {}},
      {"reveal", [&] { app.reveal_selected(); }, {}},
      {"custom command, none set", [&] { app.invoke_custom_command(); }, {}},
      {"re-prioritize",
       [&] { app.reprioritize_groups([](core::File& file) { return -file.size(); }); },
       {changed}},
  };
  for (const auto& c : cases) {
    // Every case starts from the same group and selection, because the case before may have
    // removed or reordered files.
    app.results().set_groups({make_group({ref, a, b})});
    app._select_dupes({a});
    app.power_marker = false;
    view.answer = true;
    // Cleared last, so that messages sent by the preparation above are not counted.
    log.names.clear();
    c.act();
    EXPECT_EQ(log.names, c.expected) << c.name;
  }
  // The ignore list dialog shows the pairs just added.
  app.results().set_groups({make_group({ref, a, b})});
  app._select_dupes({a});
  // Earlier cases have added pairs already. Starting empty, the one selected file gives two: with
  // the reference and with "b".
  app.ignore_list().Clear();
  app.add_selected_to_ignore_list();
  EXPECT_EQ(app.ignore_list_dialog().ignore_list_table().size(), 2U);
}

TEST_F(FennikinActionsTest, CopyKeepsFilesAndMarksMoveTakesThemOut) {
  dir.create_folder("root");
  // With this root known, "root/s/a" goes to "dest/s/a": the part below the root is kept.
  app.add_directory((dir / "root").str());
  const FilePtr ref = scanned(dir.create_file("root/r/a", "x"));
  const FilePtr one = scanned(dir.create_file("root/s/a", "x"));
  app.results().set_groups({make_group({ref, one})});
  app.results().mark(one);
  view.destination = (dir / "dest").str();

  app.copy_or_move_marked(/*copy=*/true);
  wait_for_job(app);
  EXPECT_EQ(view.questions.back(), "Select a directory to copy marked files to");
  EXPECT_EQ(read_file(dir / "dest/s/a"), "x");
  // A copy leaves the mark in place, and the move below relies on it.
  EXPECT_TRUE(app.results().is_marked(one));
  EXPECT_EQ(view.messages.back(), "All marked files were copied successfully.");

  app.copy_or_move_marked(/*copy=*/false);
  wait_for_job(app);
  // The copy already took the plain name, so the moved file gets the numbered prefix.
  EXPECT_EQ(read_file(dir / "dest/s/[000] a"), "x");
  EXPECT_FALSE(one->path().exists());
  // The reference alone is no group, so moving the only duplicate empties the results.
  EXPECT_TRUE(app.results().groups().empty());
  EXPECT_EQ(view.messages.back(), "All marked files were moved successfully.");
}

TEST_F(FennikinActionsTest, IgnoreListTakesEveryPairOfTheSelectedDuplicates) {
  const FilePtr ref = testing_support::make_file("/m/ref");
  const FilePtr a = testing_support::make_file("/m/a");
  const FilePtr b = testing_support::make_file("/m/b");
  app.results().set_groups({make_group({ref, a, b})});
  // The reference is selected too, yet the question speaks of 2 matches: it does not count as one.
  app._select_dupes({ref, a, b});
  app.add_selected_to_ignore_list();
  EXPECT_EQ(view.questions.back(),
            "All selected 2 matches are going to be ignored in all subsequent scans. Continue?");
  // Three files make three pairs, and the pair of the two duplicates counts as much as those with
  // the reference. It is asked for in reverse order here.
  EXPECT_TRUE(app.ignore_list().AreIgnored("/m/ref", "/m/a"));
  EXPECT_TRUE(app.ignore_list().AreIgnored("/m/b", "/m/a"));
  EXPECT_TRUE(app.ignore_list().AreIgnored("/m/ref", "/m/b"));
  EXPECT_TRUE(app.results().groups().empty());

  app._select_dupes({});
  app.add_selected_to_ignore_list();
  EXPECT_EQ(view.messages.back(), "There are no selected duplicates. Nothing has been done.");
}

TEST_F(FennikinActionsTest, MakeReferenceAndOpenAndRename) {
  const FilePtr ref = scanned(dir.create_file("m/ref", "1"));
  const FilePtr a = scanned(dir.create_file("m/a", "1"));
  const FilePtr b = scanned(dir.create_file("m/b", "1"));
  app.results().set_groups({make_group({ref, a, b})});
  // Of two selected files in one group only the first can become the reference, and only that one
  // stays selected.
  app._select_dupes({a, b});
  app.make_selected_reference();
  EXPECT_EQ(app.results().groups()[0]->ref(), a);
  EXPECT_EQ(app.selected_dupes(), std::vector<FilePtr>{a});

  // Opening asks for consent above 10 files: 11 are declined and none is opened.
  std::vector<FilePtr> many(11, b);
  app._select_dupes(many);
  view.answer = false;
  app.open_selected();
  EXPECT_TRUE(services->opened.empty());
  // With 10 files no question is asked, so they open although the answer is still no.
  many.pop_back();
  app._select_dupes(many);
  app.open_selected();
  EXPECT_EQ(services->opened.size(), 10U);

  app._select_dupes({b});
  // The name belongs to another file in the folder, so the rename must fail without touching
  // either.
  EXPECT_FALSE(app.rename_selected("ref"));
  EXPECT_TRUE(app.rename_selected("c"));
  EXPECT_EQ(read_file(dir / "m/c"), "1");
}

TEST_F(FennikinActionsTest, ReprioritizeBySizeKeepsTheTotalsRight) {
  const FilePtr small = testing_support::make_file("/m/small", 10);
  const FilePtr big = testing_support::make_file("/m/big", 1000);
  // Equal sizes make a tie, which must leave the reference of this group alone.
  const FilePtr same1 = testing_support::make_file("/n/1", 5);
  const FilePtr same2 = testing_support::make_file("/n/2", 5);
  app.results().set_groups({make_group({small, big}), make_group({same1, same2})});
  app.results().mark(big);
  std::vector<std::unique_ptr<core::CriterionCategory>> categories;
  // The entries are factories; each builds its category from the current results.
  for (const auto& make : app._prioritization_categories())
    categories.push_back(make(app.results()));
  // The position in the list is fixed by the code, so the name is checked before index 3 is relied
  // on.
  ASSERT_EQ(categories[3]->display_name(), "Size");
  const std::vector<core::Criterion> criteria = categories[3]->criteria_list();
  EXPECT_EQ(criteria[0].display(), "Size (Highest)");
  app.reprioritize_groups(core::combined_key({criteria[0]}));

  EXPECT_EQ(view.messages.back(), "1 duplicate groups were changed by the re-prioritization.");
  EXPECT_EQ(app.results().groups()[0]->ref(), big);
  // The marked file has become the reference, and a reference cannot carry a mark.
  EXPECT_EQ(app.results().mark_count(), 0U);
  // The duplicates are now the 10-byte and a 5-byte file, 15 bytes together. Totals kept from
  // before the change would still count the 1000 bytes.
  EXPECT_EQ(app.stat_line(), "0 / 2 (0.00 B / 15.00 B) duplicates marked.");
}

TEST_F(FennikinActionsTest, TheCustomCommandGetsAnAwkwardPathAsOneArgument) {
  // A helper that writes each argument it receives, NUL-terminated, then renames the record into
  // place so that a partial record is never read.
  const Path out = dir / "argv.out";
  // The first argument names the record file and is shifted away, so only the arguments under test
  // are written.
  const Path helper = dir.create_file(
      "helper.sh", "#!/bin/sh\nout=\"$1\"; shift\nfor a; do printf '%s\\0' \"$a\"; done > "
                   "\"$out.part\" && mv \"$out.part\" \"$out\"\n");
  ASSERT_EQ(::chmod(helper.str().c_str(), 0755), 0);
  // If a shell ever saw this path, the quotes and spaces would split it and the substitution in it
  // would run.
  const std::string awkward = "a b \"q\" ;$(touch pwned) 'x'\nline";
  const FilePtr ref = testing_support::make_file((dir / "ref").str());
  // The file's own name holds both placeholders, so inserted text that was searched again would be
  // replaced a second time.
  const FilePtr dupe = testing_support::make_file((dir.create_folder(awkward) / "%r %d").str());
  app.results().set_groups({make_group({ref, dupe})});
  app._select_dupes({dupe});
  // The program and the record file are quoted in the template, while %d stands inside a word and
  // %r alone.
  view.preferences["CustomCommand"] =
      tscommon::Value("\"" + helper.str() + "\" \"" + out.str() + "\" --file=%d %r");
  app.invoke_custom_command();
  // The command runs on its own, so the test polls for the record, for at least 10 seconds before
  // it gives up.
  for (int i = 0; i < 10000 && !out.exists(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(out.exists());
  // The NUL is added as a character; as a string literal it would count as empty and add nothing.
  const std::string expected = "--file=" + dupe->path().str() + '\0' + ref->path().str() + '\0';
  EXPECT_EQ(read_file(out), expected);
  // A quoted program starts in its own folder, which is this one, so a command run from the path
  // would have left its file here.
  EXPECT_FALSE((dir / "pwned").exists());

  view.preferences.clear();
  app.invoke_custom_command();
  EXPECT_EQ(view.messages.back(),
            "You have no custom command set up. Set it up in your preferences.");
}

// Randomized sequences of marks and actions over a small tree, with failures injected behind the
// job's back; after each, what the user's files must look like.
class RandomizedActions : public FennikinActionsTest {
protected:
  // The test picks from both enums by casting a random number, modulo 8 here and modulo 4 below. A
  // new value needs the matching number changed too.
  enum class Action { Trash, Delete, HardLink, SymLink, HardLinkDirect, SymLinkDirect, Move, Copy };
  enum class Injection { None, Rewritten, Removed, ReadOnly };

  // A read-only view of a folder we can still write through: a read-only bind mount as root
  // (root ignores permission bits), permission bits otherwise.
  void make_read_only_folder() {
    writable = dir.create_folder("rw");
    readonly = dir.create_folder("ro");
    if (::geteuid() == 0) {
      bind = std::make_unique<testing_support::BindMount>(writable, readonly);
      ASSERT_TRUE(bind->mounted()) << bind->error();
      // A bind mount takes the read-only flag only when it is mounted again; the first mount call
      // would ignore it.
      ASSERT_EQ(::mount(nullptr, readonly.str().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                        nullptr),
                0);
    } else {
      readonly.rmdir();
      // Equal paths are the sign, used further down, that no read-only view exists.
      readonly = writable;
    }
  }

  Path writable;
  Path readonly;
  // Being a member of the derived class, the mount is undone before the temporary folder of the
  // base class goes.
  std::unique_ptr<testing_support::BindMount> bind;
};

TEST_F(RandomizedActions, TwoHundredSequences) {
  make_read_only_folder();
  // The fixed seed and plain modulo give the same sequences on every run and library. The standard
  // distributions could differ between libraries, and adding or moving a random call changes every
  // later sequence.
  std::mt19937 random(20240613);
  auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  for (int sequence = 0; sequence < 200; ++sequence) {
    SCOPED_TRACE(sequence);
    // Folders are new for each sequence, but the coordinator and its results are the same object
    // throughout.
    const Path tree = dir.create_folder("tree" + std::to_string(sequence));
    const Path rw = dir.create_folder("rw/s" + std::to_string(sequence));
    const Path ro = readonly / Path("s" + std::to_string(sequence));
    const Path dest = dir / ("dest" + std::to_string(sequence));
    services->fail_trash = false;

    std::vector<GroupPtr> groups;
    // A reference maps to itself, which is how the checks below recognize it.
    std::map<FilePtr, FilePtr> ref_of;
    std::map<FilePtr, Injection> injected;
    std::map<FilePtr, std::string> bytes;
    // This gives 1 to 3 groups, each with 2 to 4 files.
    const int group_count = 1 + static_cast<int>(random() % 3);
    for (int g = 0; g < group_count; ++g) {
      // Files of a group share their bytes, while another group or sequence gets different ones.
      const std::string content = "group " + std::to_string(g) + " of " + std::to_string(sequence);
      std::vector<FilePtr> files;
      const int size = 2 + static_cast<int>(random() % 3);
      for (int f = 0; f < size; ++f) {
        const std::string name = "g" + std::to_string(g) + "/f" + std::to_string(f);
        // The reference is never tampered with. Of the duplicates, three in four draw a failure
        // and the next line clears half of those, so about 37 in 100 keep one when the read-only
        // view exists.
        Injection injection = f == 0 ? Injection::None : Injection(random() % 4);
        // Without root there is no read-only mount, and permission bits do not stop the owner's
        // renames inside a folder of its own.
        if (chance(50) || (injection == Injection::ReadOnly && readonly == writable))
          injection = Injection::None;
        Path path;
        if (injection == Injection::ReadOnly) {
          // The file is written through the writable path, but the results know it only by its
          // read-only path.
          dir.create_file("rw/s" + std::to_string(sequence) + "/" + name, content);
          path = ro / Path(name);
        } else {
          path = dir.create_file("tree" + std::to_string(sequence) + "/" + name, content);
        }
        // The scan state is taken here, before any failure is injected.
        const FilePtr file = scanned(path);
        injected[file] = injection;
        bytes[file] = content;
        files.push_back(file);
      }
      for (const FilePtr& file : files)
        ref_of[file] = files.front();
      groups.push_back(make_group(files));
    }
    app.results().set_groups(groups);
    std::set<FilePtr> marked;
    for (const FilePtr& file : app.results().dupes())
      if (chance(70)) {
        app.results().mark(file);
        marked.insert(file);
      }
    // With nothing marked no job runs and the problems of the previous one stay listed.
    if (marked.empty()) {
      app.results().mark(app.results().dupes().front());
      marked.insert(app.results().dupes().front());
    }
    // An empty trash at the start lets the count at the end stand for this sequence alone.
    if (services->trash_folder().exists())
      services->trash_folder().rmtree();
    // The failures happen after the scan, behind the job's back.
    for (auto& [file, injection] : injected) {
      if (injection == Injection::Rewritten) {
        // The new text has 9 bytes and the shortest original, "group 0 of 0", has 12. The change
        // therefore shows in the size, even if the time stamp is too coarse.
        std::ofstream(file->path().str(), std::ios::trunc) << "rewritten";
        bytes[file] = "rewritten";
      } else if (injection == Injection::Removed) {
        file->path().remove();
      }
    }
    const auto action = Action(random() % 8);
    const bool copy_or_move = action == Action::Move || action == Action::Copy;
    if (copy_or_move) {
      view.destination = dest.str();
      app.copy_or_move_marked(action == Action::Copy);
    } else {
      deletion_view.direct = action == Action::Delete || action == Action::HardLinkDirect ||
                             action == Action::SymLinkDirect;
      // The choice of the sequence before is still set and would turn a plain deletion into a
      // link.
      deletion_view.link.reset();
      if (action == Action::HardLink || action == Action::HardLinkDirect)
        deletion_view.link = LinkType::Hard;
      if (action == Action::SymLink || action == Action::SymLinkDirect)
        deletion_view.link = LinkType::Symbolic;
      app.delete_marked();
    }
    wait_for_job(app);

    std::set<FilePtr> expected_failures;
    // What counts as a failure depends on the action. A missing file fails a copy or move but is
    // already done for a deletion; a rewritten one is refused by a deletion but copied as it is; a
    // read-only one can be copied, not moved or removed.
    for (const FilePtr& file : marked) {
      const Injection injection = injected[file];
      const bool fails =
          copy_or_move ? injection == Injection::Removed ||
                             (injection == Injection::ReadOnly && action == Action::Move)
                       : injection == Injection::Rewritten || injection == Injection::ReadOnly;
      if (fails)
        expected_failures.insert(file);
    }
    std::set<FilePtr> problems;
    for (const core::Problem& problem : app.results().problems())
      problems.insert(problem.file);
    // Comparing whole sets catches both a failure that was not reported and a problem that should
    // not be there.
    EXPECT_EQ(problems, expected_failures) << "action " << static_cast<int>(action);
    for (const core::Problem& problem : app.results().problems())
      EXPECT_TRUE(app.results().is_marked(problem.file))
          << problem.file->path() << ": " << problem.message;

    for (const auto& [file, ref] : ref_of) {
      const Path& path = file->path();
      // No action may change a reference, whatever happens to its duplicates.
      if (file == ref) {
        EXPECT_EQ(read_file(path), bytes[file]) << path;
        continue;
      }
      const bool removed = injected[file] == Injection::Removed;
      // A file that was not marked, or whose action failed, must still hold its bytes, including
      // those of an injected rewrite.
      if (!marked.contains(file) || problems.contains(file)) {
        if (!removed) {
          EXPECT_EQ(read_file(path), bytes[file]) << path;
        }
        continue;
      }
      switch (action) {
      case Action::Trash:
      case Action::Delete:
      case Action::Move:
        EXPECT_FALSE(path.exists()) << path;
        break;
      case Action::Copy:
        // Copying must leave the source as it was.
        EXPECT_EQ(read_file(path), bytes[file]) << path;
        break;
      case Action::HardLink:
      case Action::HardLinkDirect:
        // For a duplicate that had vanished, the job only has to count it as done; no link is
        // asked for.
        if (!removed) {
          EXPECT_TRUE(same_inode(path, ref->path())) << path;
        }
        break;
      case Action::SymLink:
      case Action::SymLinkDirect:
        if (!removed) {
          // Both checks are needed: same_inode alone would accept a hard link, and islink alone a
          // link to somewhere else.
          EXPECT_TRUE(path.islink() && same_inode(path, ref->path())) << path;
        }
        break;
      }
    }
    // Every trashed file is in the trash: the fake trash keeps each one under its own name. Out
    // of the read-only folder (another mount) it copies, then fails to remove the original, so
    // the copy stays there too.
    if (action == Action::Trash || action == Action::HardLink || action == Action::SymLink) {
      std::size_t trashed = 0;
      for (const FilePtr& file : marked) {
        // A removed file never reached the trash, although its deletion counts as done.
        const bool gone = !problems.contains(file) && injected[file] != Injection::Removed;
        // This holds for plain trashing only. With a link wanted, making the link in the read-only
        // folder already fails, before the trash is asked.
        const bool copied = action == Action::Trash && injected[file] == Injection::ReadOnly &&
                            readonly != writable;
        if (gone || copied)
          ++trashed;
      }
      // The folder may not exist if nothing was trashed, which counts as zero.
      const std::size_t in_trash =
          services->trash_folder().exists() ? services->trash_folder().listdir().size() : 0;
      EXPECT_EQ(in_trash, trashed);
    }
    // Nothing else appeared in the folders of the tree (no temporary link left behind).
    for (const GroupPtr& group : groups) {
      for (const FilePtr& file : *group) {
        // The folder itself may have gone with its last file.
        if (!file->path().parent().exists())
          continue;
        for (const Path& child : file->path().parent().listdir()) {
          // Searching backwards from position 0 can match only at the start, so this tests for the
          // prefix.
          EXPECT_EQ(std::string(child.name()).rfind(".fennikin-link-", 0), std::string::npos);
        }
      }
    }
    view.messages.clear();
    (void)rw;
  }
}

} // namespace
