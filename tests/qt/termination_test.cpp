// The application ends in order when the operating system asks it to: these tests send the signal
// to a child process, either the real program or this test executable acting as the application.
#include "qt/termination.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <QProcess>
#include <QSettings>

#include "tests/qt/app_fixture.h"

namespace {

using testing_support::read_file;
using testing_support::TempDir;

// Serves as switch and as argument: when it is set, this process is the child, and its value is
// the folder to work in.
constexpr const char* CHILD_ENV = "FENNIKIN_TERMINATION_CHILD";

// Keeps handling events while it polls for up to 20 seconds. It returns false on a timeout instead
// of failing the test, so callers have to assert the result.
bool wait_for_file(const tscommon::Path& file, const std::string& text = {}) {
  return QTest::qWaitFor(
      [&] { return file.exists() && read_file(file).find(text) != std::string::npos; }, 20000);
}

// Parsing fails for a file that is missing as well as for one cut off in the middle of writing, so
// this covers both.
void expect_complete_lists(const tscommon::Path& appdata) {
  for (const char* name : {"last_directories.xml", "ignore_list.xml", "exclude_list.xml"}) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_file((appdata / name).str().c_str())) << name;
  }
}

// The application with unsaved results, waiting for the signal; run by the test below in a child
// process, in the folder that CHILD_ENV names.
TEST(Termination, ChildWithUnsavedResults) {
  const char* dir = std::getenv(CHILD_ENV);
  if (!dir)
    GTEST_SKIP() << "runs only as the child of UnsavedResultsAreWrittenWithoutAQuestion";
  const tscommon::Path root(dir);
  // Has to come before the application is made, so that its settings are read from and written to
  // the test's folder and not the user's own.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     qtlib::path_to_qstring(root / tscommon::Path("config")));
  // Would answer any message box with No and record its text. The check at the end demands that
  // there was none.
  testing_support::BoxAnswerer answerer(QMessageBox::No);
  // Made before the application and deleted after it, so the watch is there during the whole life
  // of its controller, including the teardown at the end of the block.
  auto* watch = new fkqt::TerminationWatch(QCoreApplication::instance());
  {
    fkqt::Fennikin app(root / tscommon::Path("appdata"));
    watch->setController(&app);
    app.model().add_directory((root / tscommon::Path("folders")).str());
    QComboBox& box = *app.directories_dialog().scanTypeComboBox;
    box.setCurrentIndex(box.findData(static_cast<int>(core::ScanType::Contents)));
    app.directories_dialog().scanButtonClicked();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.model().progress_window().job_running(); }));
    QTest::qWait(600);
    ASSERT_EQ(app.model().results().groups().size(), 1u);
    // Without unsaved changes the ending would have nothing to ask about, and the test would prove
    // nothing.
    ASSERT_TRUE(app.model().results().is_modified());
    // Written last, because the parent sends the signal as soon as it sees this file.
    std::ofstream((root / tscommon::Path("ready")).str()) << "ready";
    EXPECT_EQ(QCoreApplication::exec(), 0);
  }
  delete watch;
  EXPECT_TRUE(answerer.texts.empty());
}

TEST(Termination, UnsavedResultsAreWrittenWithoutAQuestion) {
  // Keeps a child from starting a child of its own, should it ever be run with a wider filter.
  if (std::getenv(CHILD_ENV))
    GTEST_SKIP() << "the child runs only its own part";
  TempDir root;
  // Two files with the same 20,000 bytes give the single group that the child asserts.
  const std::string twin(20000, 't');
  root.create_file("folders/a.bin", twin);
  root.create_file("folders/b.bin", twin);
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromUtf8(CHILD_ENV), qtlib::path_to_qstring(root.path()));
  child.setProcessEnvironment(env);
  // Lets the child's output through, so that its failed checks can be read in the parent's log.
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=Termination.ChildWithUnsavedResults")});
  ASSERT_TRUE(child.waitForStarted());
  ASSERT_TRUE(wait_for_file(root / "ready"));

  ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
  ASSERT_TRUE(child.waitForFinished(20000));
  // A process killed by the signal would count as crashed, so a normal exit shows that SIGTERM was
  // handled. The exit code also carries the result of the child's own checks.
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0);
  EXPECT_NE(read_file(root / "appdata/last_directories.xml").find((root / "folders").str()),
            std::string::npos);
  expect_complete_lists(root / "appdata");
  EXPECT_TRUE((root / "config/Tarnwick Software/Fennikin.conf").exists());
}

// The real program, started twice over the same store and data folder: both end on the signal,
// and the files the last one wrote are whole.
TEST(Termination, TwoRunningProgramsBothEndAndLeaveWholeFiles) {
  if (std::getenv(CHILD_ENV))
    GTEST_SKIP() << "the child runs only its own part";
  TempDir root;
  // Debug mode makes the programs write the log that the wait below reads.
  root.create_file("config/Tarnwick Software/Fennikin.conf", "[General]\nDebugMode=true\n");
  root.create_folder("scan me");
  const tscommon::Path appdata = root / "data/Tarnwick Software/Fennikin";
  root.create_file("data/Tarnwick Software/Fennikin/last_directories.xml",
                   "<directories><root_directory path=\"" + (root / "scan me").str() +
                       "\"/></directories>");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // On Linux, Qt takes the places for settings and data from these variables, which keeps both
  // programs inside the temporary folder.
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), qtlib::path_to_qstring(root / "config"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), qtlib::path_to_qstring(root / "data"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

  QProcess first;
  QProcess second;
  for (QProcess* program : {&first, &second}) {
    program->setProcessEnvironment(env);
    program->start(QStringLiteral(FENNIKIN_APP), {});
    ASSERT_TRUE(program->waitForStarted());
  }
  // Each logs this while its controller is being made; a signal from then on is acted upon.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Both programs write to the same log, so the line has to occur twice. The second search
        // starts one character after the first hit, or it would find that one again.
        const std::string log = read_file(appdata / "debug.log");
        const auto at = log.find("Debug mode enabled");
        return at != std::string::npos &&
               log.find("Debug mode enabled", at + 1) != std::string::npos;
      },
      20000));
  // Both get the signal before either is waited for, so that their endings can overlap and compete
  // for the same files.
  for (QProcess* program : {&first, &second})
    ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
  for (QProcess* program : {&first, &second}) {
    ASSERT_TRUE(program->waitForFinished(20000));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
  }
  expect_complete_lists(appdata);
  EXPECT_NE(read_file(appdata / "last_directories.xml").find((root / "scan me").str()),
            std::string::npos);
  // The file began with DebugMode alone, so this key can only have been written by the programs.
  EXPECT_NE(read_file(root / "config/Tarnwick Software/Fennikin.conf").find("RecentFolders"),
            std::string::npos);
}

} // namespace
