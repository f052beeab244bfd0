/*
 * Applies one chosen action to the duplicates of a finished scan and turns the outcome into an
 * exit status. A fixed table maps the action's name to the delete options and to the verb shown in
 * messages. Targets are gathered before anything is touched, so the dry run, the question and the
 * loop that acts all work from the same list. A file that fails is reported and counted, and the
 * loop goes on to the next.
 */
#include "cli/act.h"

#include <cstdint>
#include <iostream>
#include <map>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

#include "cli/options.h"
#include "core/actions/delete_dupe.h"
#include "core/files/fs_error.h"
#include "tscommon/format.h"

namespace cli {
namespace {

struct Plan {
  std::optional<core::LinkType> link;
  bool direct = false;
  const char* verb = "";
};

const std::map<std::string, Plan>& plans() {
  static const std::map<std::string, Plan> known{
      {"trash", {std::nullopt, false, "trash"}},
      {"delete", {std::nullopt, true, "delete"}},
      {"hardlink", {core::LinkType::Hard, true, "hard-link"}},
      {"symlink", {core::LinkType::Symbolic, true, "symlink"}},
      {"clone", {core::LinkType::Clone, false, "clone"}},
  };
  return known;
}

// Only y, Y or yes in exactly that form agree; an empty line, "YES" or the end of input declines.
bool confirmed(const std::string& question) {
  std::cerr << question << " [y/N] " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer))
    return false;
  return answer == "y" || answer == "Y" || answer == "yes";
}

} // namespace

bool is_act_action(const std::string& action) {
  return plans().contains(action);
}

int act_on_groups(const ActRequest& request, const std::vector<core::GroupPtr>& groups,
                  std::FILE* out, std::FILE* err) {
  // The action must be one that is_act_action accepts, as at() throws std::out_of_range for
  // another name.
  const Plan& plan = plans().at(request.action);
  std::vector<std::pair<core::FilePtr, core::FilePtr>> targets;
  for (const core::GroupPtr& group : groups)
    for (const core::FilePtr& dupe : group->dupes())
      if (!dupe->is_ref)
        targets.emplace_back(dupe, group->ref());
  // Comes before the confirmation, so a dry run needs neither a terminal nor --yes.
  if (request.dry_run) {
    for (const auto& [dupe, ref] : targets)
      std::fprintf(out, "would %s %s (reference %s)\n", plan.verb, dupe->path().str().c_str(),
                   ref->path().str().c_str());
    std::fprintf(out, "%zu files would be acted on; nothing was changed\n", targets.size());
    return 0;
  }
  if (targets.empty()) {
    std::fprintf(out, "no duplicate to act on\n");
    return 0;
  }
  if (!request.yes) {
    if (!::isatty(STDIN_FILENO))
      throw UsageError("--act changes files: confirm with --yes when not on a terminal");
    if (!confirmed("About to " + std::string(plan.verb) + " " + std::to_string(targets.size()) +
                   " duplicate files. Proceed?")) {
      std::fprintf(out, "nothing was changed\n");
      return 0;
    }
  }
  core::DeleteOptions options;
  options.link = plan.link;
  options.direct = plan.direct;
  options.contents_scan = request.scan_type == core::ScanType::Contents;
  std::size_t acted = 0;
  std::size_t failed = 0;
  std::int64_t freed = 0;
  for (const auto& [dupe, ref] : targets) {
    try {
      // Read before the file is acted on, and added to the sum only once the call has returned, so
      // a failure adds nothing.
      const std::int64_t size = dupe->size();
      core::delete_dupe(*dupe, *ref, options);
      ++acted;
      freed += size;
    } catch (const core::FSError& e) {
      ++failed;
      std::fprintf(err, "fennikin-cli: %s: %s\n", dupe->path().str().c_str(), e.what());
    } catch (const std::system_error& e) {
      ++failed;
      std::fprintf(err, "fennikin-cli: %s: %s\n", dupe->path().str().c_str(), e.what());
    }
  }
  std::fprintf(out, "%zu files acted on, %s freed, %zu problems\n", acted,
               tscommon::format_size(static_cast<double>(freed), 2).c_str(), failed);
  // With 10 targets of which 2 fail, the summary tells of 8 files and 2 problems, and the status
  // is 1.
  return failed == 0 ? 0 : 1;
}

} // namespace cli
