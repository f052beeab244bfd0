#include "cli/app.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <unistd.h>

#include "cli/act.h"
#include "cli/escape.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/progress_line.h"
#include "cli/report.h"
#include "cli/scan_setup.h"
#include "cli/terminal_view.h"
#include "core/app/fennikin.h"
#include "core/results/results_file.h"
#include "tscommon/job.h"
#include "tscommon/log.h"
#include "tscommon/translation.h"
#include "tscommon/util.h"

namespace cli {
namespace {

// How often the progress window is pulsed, and so how long the end of a scan may wait to be seen:
// a rescan from the digest cache takes a tenth or two of a second. The progress line keeps its
// own slower pace of redrawing.
constexpr std::timespec PULSE_INTERVAL{0, 2'000'000};

// Set by the handler, read by the loop that pulses the progress window. Our worker threads block
// signals, so the handler runs on the main thread, and its arrival cuts the loop's sleep short.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void on_interrupt(int) {
  interrupted.store(true, std::memory_order_relaxed);
}

// The first Ctrl+C cancels through the progress window; a second one ends the process at once.
void install_interrupt_handler() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

std::string format_report(const Options& options, const std::vector<core::GroupPtr>& groups,
                          std::size_t discarded, const core::WalkReport& walk) {
  switch (options.format) {
  case OutputFormat::Text:
    return format_text(groups, discarded, walk_summary(walk));
  case OutputFormat::Json:
    return format_json(groups, discarded);
  case OutputFormat::Csv:
    return format_csv(groups);
  case OutputFormat::Fennikin:
    return core::format_results_xml(groups);
  }
  return {};
}

// Tells standard error what the walk left out or could not read: a count, and with --verbose
// each folder and file.
void tell_walk_report(const core::WalkReport& report, bool verbose) {
  for (const std::string& regex : report.limit_hits)
    std::cerr << "fennikin-cli: "
              << tscommon::fill_format(
                     tscommon::tr("the exclusion expression '{}' needs too many steps on some "
                                  "names; they were kept"),
                     {terminal_text(regex)})
              << "\n";
  const std::string summary = walk_summary(report);
  if (summary.empty())
    return;
  std::cerr << "fennikin-cli: " << summary << "\n";
  if (!verbose)
    return;
  for (const auto& left_out : report.left_out) {
    const bool hidden = left_out.reason == core::WalkReport::Reason::hidden;
    std::cerr << "  " << (hidden ? tscommon::tr("hidden") : tscommon::tr("excluded")) << ": "
              << terminal_text(left_out.folder.str()) << "\n";
  }
  for (const auto& unreadable : report.unreadable)
    std::cerr << "  " << tscommon::tr("unreadable") << ": " << terminal_text(unreadable.path.str())
              << " (" << std::generic_category().message(unreadable.error) << ")\n";
}

// Runs the scan job through the coordinator's progress window, pulsing it until the job ends.
// JobCancelled after Ctrl+C; the job's own error comes out of the pulse that sees it.
void run_scan(core::Fennikin& app, bool show_progress) {
  ProgressLine line(stderr, show_progress);
  ProgressView progress(app.progress_window(), line);
  install_interrupt_handler();
  app.start_scanning();
  while (progress.shown()) {
    if (interrupted.load(std::memory_order_relaxed))
      app.progress_window().cancel();
    app.progress_window().pulse();
    if (progress.shown())
      ::nanosleep(&PULSE_INTERVAL, nullptr);
  }
  if (app.progress_window().job_cancelled())
    throw tscommon::JobCancelled();
}

// Log lines on standard error, escaped as every name shown there is.
void log_to_standard_error() {
  tscommon::log::add_sink([](tscommon::log::Level level, std::string_view message) {
    std::fprintf(stderr, "%s %s\n", tscommon::log::level_name(level),
                 terminal_text(message).c_str());
  });
}

// The coordinator with its view. The process ends as soon as a scan is reported, and freeing
// every file and group of the scan one by one would cost a rescan from the digest cache a tenth
// of its time: after a report, the session is left for the end of the process to take away.
struct Session {
  TerminalView view;
  core::Fennikin app{view, default_appdata()};
};

// Where the session is left; volatile, so that the store is kept and leak checkers see the session
// as held.
Session* volatile left_session = nullptr;

void leave_to_process_end(std::unique_ptr<Session> session) {
  // Its job thread may still be letting go of the scanner.
  session->app.progress_window().join();
  left_session = session.release();
}

int report(const Options& options, const Output& output, core::Fennikin& app) {
  const core::WalkReport& walk = app.last_walk_report();
  tell_walk_report(walk, options.verbose);
  if (options.act) {
    const ActRequest request{*options.act, options.dry_run, options.yes,
                             app.last_scan_type().value_or(core::ScanType::Contents)};
    return act_on_groups(request, app.results().groups(), stdout, stderr);
  }
  if (walk.watched_found)
    throw std::runtime_error(tscommon::fill_format(
        tscommon::tr("--output '{}' is a file that the scan found; it was left as it is"),
        {terminal_text(output.name())}));
  output.write(format_report(options, app.results().groups(), app.discarded_file_count(), walk));
  return 0;
}

int scan_and_report(const Options& options) {
  const Output output = options.output ? Output::file(*options.output) : Output::standard_output();
  auto session = std::make_unique<Session>();
  core::Fennikin& app = session->app;
  configure_scan(app, options, std::cerr);
  if (output.replaced())
    app.directories().walk_options().watched = output.replaced();
  run_scan(app, !options.quiet && ::isatty(STDERR_FILENO));
  const int status = report(options, output, app);
  leave_to_process_end(std::move(session));
  return status;
}

} // namespace

int run(const std::vector<std::string>& args) {
  occupy_closed_standard_descriptors();
  log_to_standard_error();
  try {
    Options options = parse_options(args);
    if (options.help) {
      Output::standard_output().write(HELP_TEXT);
      return 0;
    }
    if (options.version) {
      Output::standard_output().write(std::string("fennikin-cli ") + FENNIKIN_VERSION + "\n");
      return 0;
    }
    return scan_and_report(options);
  } catch (const UsageError& e) {
    std::cerr << "fennikin-cli: " << e.what() << "\n"
              << tscommon::tr("Try 'fennikin-cli --help' for more information.") << "\n";
    return 2;
  } catch (const tscommon::JobCancelled&) {
    std::cerr << tscommon::tr("cancelled") << "\n";
    return 130;
  } catch (const std::exception& e) {
    std::cerr << "fennikin-cli: " << e.what() << "\n";
    return 1;
  }
}

} // namespace cli
