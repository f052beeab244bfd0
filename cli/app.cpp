#include "cli/app.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <unistd.h>

#include "cli/options.h"
#include "cli/progress_line.h"
#include "cli/report.h"
#include "cli/scan_setup.h"
#include "core/results/results_file.h"
#include "tscommon/atomic_file.h"
#include "tscommon/job.h"
#include "tscommon/log.h"

namespace cli {
namespace {

// Set by the handler, read by the job's callback. Our worker threads block signals, so the handler
// runs on the main thread; a lock-free atomic is safe there and visible to any thread that reads.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void on_interrupt(int) {
  interrupted.store(true, std::memory_order_relaxed);
}

// The first Ctrl+C cancels through the job; a second one ends the process at once.
void install_interrupt_handler() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

std::string format_report(const Options& options, const std::vector<core::GroupPtr>& groups,
                          std::size_t discarded) {
  switch (options.format) {
  case OutputFormat::Text:
    return format_text(groups, discarded);
  case OutputFormat::Json:
    return format_json(groups, discarded);
  case OutputFormat::Csv:
    return format_csv(groups);
  case OutputFormat::Fennikin:
    return core::format_results_xml(groups);
  }
  return {};
}

int scan_and_report(const Options& options) {
  auto setup = prepare_scan(options, std::cerr);
  ProgressLine progress(stderr, !options.quiet && ::isatty(STDERR_FILENO));
  tscommon::Job job(1, [&progress](int percentage, std::string_view desc) {
    if (interrupted.load(std::memory_order_relaxed))
      return false;
    progress.update(percentage, desc);
    return true;
  });
  install_interrupt_handler();
  core::FolderWalk walk(setup->directories);
  auto groups = core::collect_and_scan(*setup->scanner, walk, setup->inputs, job);
  progress.clear();
  if (const std::size_t left_out = setup->scanner->left_out_file_count(); left_out > 0)
    std::cerr << "fennikin-cli: warning: the scan reached its limit of "
              << setup->scanner->match_limit << " matches; " << left_out
              << " files with more matches were left out of the groups\n";
  std::string report = format_report(options, groups, setup->scanner->discarded_file_count());
  if (options.output) {
    tscommon::write_file_atomically(tscommon::Path(*options.output), report);
  } else {
    std::fwrite(report.data(), 1, report.size(), stdout);
    if (std::fflush(stdout) != 0)
      throw std::runtime_error("cannot write to standard output");
  }
  return 0;
}

} // namespace

int run(const std::vector<std::string>& args) {
  try {
    Options options = parse_options(args);
    if (options.help) {
      std::fputs(HELP_TEXT, stdout);
      return 0;
    }
    if (options.version) {
      std::printf("fennikin-cli %s\n", FENNIKIN_VERSION);
      return 0;
    }
    return scan_and_report(options);
  } catch (const UsageError& e) {
    std::cerr << "fennikin-cli: " << e.what()
              << "\nTry 'fennikin-cli --help' for more information.\n";
    return 2;
  } catch (const tscommon::JobCancelled&) {
    std::cerr << "cancelled\n";
    return 130;
  } catch (const std::exception& e) {
    std::cerr << "fennikin-cli: " << e.what() << "\n";
    return 1;
  }
}

} // namespace cli
