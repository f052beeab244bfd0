// The coordinator's actions on the results: file operations, removal, the ignore list, references,
// renaming, opening, the custom command, re-prioritization and export.

#include "core/app/fennikin.h"

#include <algorithm>
#include <system_error>
#include <unordered_set>

#include "core/actions/custom_command.h"
#include "core/actions/delete_dupe.h"
#include "core/actions/file_operations.h"
#include "core/actions/link.h"
#include "core/files/fs_error.h"
#include "core/gui/ignore_list_dialog.h"
#include "core/gui/prioritize_dialog.h"
#include "tscommon/desktop_services.h"
#include "tscommon/format.h"
#include "tscommon/log.h"
#include "tscommon/process.h"
#include "tscommon/translation.h"
#include "tscommon/util.h"

namespace core {

using tscommon::Path;

// Shared between the worker's step loop and the completion handler. The worker fills `done` and
// `problems` while the job runs, and the GUI thread reads them after it has ended, so the two
// sides need no lock.
struct Fennikin::MarkedOutcome {
  // Each marked duplicate with its group's reference, in the order of the flat list.
  std::vector<std::pair<FilePtr, FilePtr>> targets;
  // Files whose step returned normally. If the loop ends early, the targets it had not reached are
  // in neither this list nor `problems`.
  std::vector<FilePtr> done;
  std::vector<Problem> problems;
};

namespace {

std::string count_text(std::size_t count) {
  return std::to_string(count);
}

// "%d" filled with a count, as the confirmations word it.
std::string with_count(std::string_view message, std::size_t count) {
  // The message is translated with its "%d" still in place, so one catalogue entry serves every
  // count.
  return tscommon::fill_format(tscommon::tr(message), {count_text(count)});
}

} // namespace

// Collects the targets on the GUI thread, before the job exists, so the worker never has to read
// the results. `step` is copied into the job and must carry by value whatever it needs.
void Fennikin::_start_marked_job(JobType type, std::function<void(File&, const File&)> step) {
  auto outcome = std::make_shared<MarkedOutcome>();
  for (const FilePtr& file : results_.dupes()) {
    if (!results_.is_marked(file))
      continue;
    GroupPtr group = results_.get_group_of_duplicate(file.get());
    outcome->targets.emplace_back(file, group->ref());
  }
  // The worker touches only the outcome and the files; the results change on the GUI thread
  // once the job has completed.
  const bool started = _start_job(type, [outcome, step](tscommon::Job& j) {
    j.start_job(static_cast<int>(outcome->targets.size()));
    for (const auto& [file, reference] : outcome->targets) {
      // Progress advances before the step, so a file that fails still counts towards the total set
      // above.
      j.add_progress();
      try {
        step(*file, *reference);
        // Reached when the step did not throw, which keeps a failed file out of `done` and
        // therefore in the results.
        outcome->done.push_back(file);
      } catch (const FSError& e) {
        // File errors are caught per file, here and below, so one failure does not stop the files
        // after it. An exception of another type leaves the loop and ends the job.
        outcome->problems.push_back({file, e.what()});
      } catch (const std::system_error& e) {
        outcome->problems.push_back({file, e.what()});
      }
    }
  });
  // The field is set only for a job that really started. When the start is refused, the outcome of
  // the job already running stays in place.
  if (started)
    marked_outcome_ = std::move(outcome);
}

// Runs on the GUI thread after the job. Moving the pointer out leaves the field null, so an
// outcome is applied once and a call without one changes nothing.
void Fennikin::_apply_marked_outcome(JobType type) {
  std::shared_ptr<MarkedOutcome> outcome = std::move(marked_outcome_);
  if (!outcome)
    return;
  results_.problems() = std::move(outcome->problems);
  // A copy leaves the originals where they were, so their rows and marks stay.
  if (type == JobType::Copy)
    return;
  results_.remove_duplicates(outcome->done);
  // Marks are rebuilt from the failures alone. With five files marked, four done and one failed,
  // the four leave the results and the failed one is marked again, ready for another try. This
  // reads the problems stored above, so that assignment has to come first.
  results_.mark_none();
  for (const Problem& problem : results_.problems())
    results_.mark(problem.file);
}

void Fennikin::delete_marked() {
  const std::size_t count = results_.mark_count();
  if (count == 0) {
    show(MSG_NO_MARKED_DUPES);
    return;
  }
  // Clones are offered when the file system of the first marked duplicate shares blocks.
  std::optional<std::string> clone_unsupported = tscommon::tr("no marked duplicate");
  // Only the first marked file is tested, and the loop stops there. Its answer stands for the
  // whole job.
  for (const FilePtr& file : results_.dupes()) {
    if (results_.is_marked(file)) {
      clone_unsupported = clone_unsupported_reason(file->path());
      break;
    }
  }
  if (!deletion_options_.show(count, clone_unsupported))
    return;
  DeleteOptions options;
  // The choices are gathered into a plain struct that the job copies, so changing the dialog or
  // the options later does not affect a running deletion.
  options.link = deletion_options_.chosen_link();
  options.direct = deletion_options_.direct();
  // After a load the last scan type is absent, and an empty optional compares unequal to a value,
  // so this is then false.
  options.contents_scan = last_scan_type_ == ScanType::Contents;
  options.clean_empty_dirs = option_bool(options_, "clean_empty_dirs", false);
  tscommon::log::debug(
      "Starting deletion job with args (%s, %s, %s)", options.link ? "True" : "False",
      options.link == LinkType::Hard ? "True" : "False", options.direct ? "True" : "False");
  _start_marked_job(JobType::Delete, [options](File& file, const File& reference) {
    delete_dupe(file, reference, options);
  });
}

void Fennikin::copy_or_move_marked(bool copy) {
  if (results_.mark_count() == 0) {
    show(MSG_NO_MARKED_DUPES);
    return;
  }
  const std::string verb = tscommon::tr(copy ? "copy" : tscommon::tr_noop("move"));
  const std::string destination = view_.select_dest_folder(
      tscommon::fill_format(tscommon::tr("Select a directory to {} marked files to"), {verb}));
  // The view returns an empty text when the user cancels, so this ends without a message.
  if (destination.empty())
    return;
  Path target;
  try {
    target = Path(destination);
  } catch (const std::invalid_argument&) {
    show("'{}' does not exist.", {destination});
    return;
  }
  const auto type = static_cast<DestType>(option_int(options_, "copymove_dest_type", 1));
  const bool clean = option_bool(options_, "clean_empty_dirs", false);
  // Everything the job needs is copied into locals first, and `[=]` then captures those copies.
  // The worker so reads neither the options nor the folder selection, which the user may change
  // meanwhile.
  std::vector<Path> roots = directories_.roots();
  _start_marked_job(copy ? JobType::Copy : JobType::Move, [=](File& file, const File&) {
    // The qualifier selects the free function. Without it the name would resolve to the member
    // below, which reads the coordinator's own state.
    core::copy_or_move(file.path(), copy, target, type, roots, clean);
  });
}

// Unlike the job started above, this reads the roots and the clean-up option from the coordinator
// at the time of the call, so it belongs on the GUI thread.
Path Fennikin::copy_or_move(const FilePtr& file, bool copy, const std::string& destination,
                            DestType dest_type) {
  return core::copy_or_move(file->path(), copy, Path(destination), dest_type, directories_.roots(),
                            option_bool(options_, "clean_empty_dirs", false));
}

void Fennikin::clean_empty_dirs(const Path& folder) {
  if (option_bool(options_, "clean_empty_dirs", false))
    core::clean_empty_dirs(folder);
}

void Fennikin::remove_selected() {
  // References are dropped before counting, so the prompt gives the number that will really go. A
  // selection of references alone ends in the "no selected duplicates" message.
  const std::vector<FilePtr> dupes = without_ref(selected_dupes_);
  if (dupes.empty()) {
    show(MSG_NO_SELECTED_DUPES);
    return;
  }
  if (!view_.ask_yes_no(
          with_count("You are about to remove %d files from results. Continue?", dupes.size())))
    return;
  remove_duplicates(dupes);
}

void Fennikin::remove_duplicates(const std::vector<FilePtr>& files) {
  // Filtering here as well keeps group references in the results whichever caller passes them. A
  // list that is already filtered comes through unchanged.
  results_.remove_duplicates(without_ref(files));
  notify(AppMessage::results_changed_but_keep_selection);
}

void Fennikin::remove_marked() {
  const std::size_t count = results_.mark_count();
  if (count == 0) {
    show(MSG_NO_MARKED_DUPES);
    return;
  }
  if (!view_.ask_yes_no(
          with_count("You are about to remove %d files from results. Continue?", count)))
    return;
  // The action does nothing, because the call is made for its removal of the marked files.
  results_.perform_on_marked([](const FilePtr&) {}, /*remove_from_results=*/true);
  _results_changed();
}

void Fennikin::add_selected_to_ignore_list() {
  const std::vector<FilePtr> dupes = without_ref(selected_dupes_);
  if (dupes.empty()) {
    show(MSG_NO_SELECTED_DUPES);
    return;
  }
  if (!view_.ask_yes_no(with_count(
          "All selected %d matches are going to be ignored in all subsequent scans. Continue?",
          dupes.size())))
    return;
  for (const FilePtr& dupe : dupes) {
    const GroupPtr group = results_.get_group_of_duplicate(dupe.get());
    if (!group)
      continue;
    // Pairs the duplicate with each other member of its group, the reference included. In a group
    // A, B, C with B selected, the pairs are A-B and C-B, while A-C is not added and can still
    // match.
    for (const FilePtr& other : *group)
      if (other != dupe)
        ignore_list_.Ignore(other->path().str(), dupe->path().str());
  }
  // Removal waits until the loop has finished, because the loop looks up and walks the groups that
  // this call changes.
  remove_duplicates(dupes);
  ignore_list_dialog_->refresh();
}

// Makes at most one change per group. If B and C of one group are both selected, B becomes the
// reference and C is skipped, but when make_ref() refuses B, C gets its turn.
void Fennikin::make_selected_reference() {
  std::unordered_set<const Group*> changed;
  for (const FilePtr& dupe : without_ref(selected_dupes_)) {
    const GroupPtr group = results_.get_group_of_duplicate(dupe.get());
    if (!group || changed.contains(group.get()))
      continue;
    if (results_.make_ref(dupe))
      changed.insert(group.get());
  }
  // In the duplicates-only view the selection is left as it is, and the notification goes out even
  // when no reference changed.
  if (power_marker) {
    notify(AppMessage::results_changed_but_keep_selection);
    return;
  }
  if (!changed.empty()) {
    // Narrows the selection to files that now are their group's reference. This precedes the
    // notification because listeners read the selection again when it arrives.
    std::erase_if(selected_dupes_, [&](const FilePtr& file) {
      const GroupPtr group = results_.get_group_of_duplicate(file.get());
      return !group || group->ref() != file;
    });
    notify(AppMessage::results_changed);
  }
}

bool Fennikin::rename_selected(const std::string& newname) {
  if (selected_dupes_.empty()) {
    tscommon::log::warning("Fennikin Warning: %s", "nothing is selected");
    return false;
  }
  try {
    // Only the first selected file is renamed, however many are selected. No notification is sent,
    // so the caller acts on the returned value.
    selected_dupes_.front()->rename(newname);
    return true;
  } catch (const FSError& e) {
    tscommon::log::warning("Fennikin Warning: %s", e.what());
    return false;
  }
}

void Fennikin::open_selected() {
  // Ten files open without a question, eleven ask first.
  if (selected_dupes_.size() > 10 && !view_.ask_yes_no(tscommon::tr(MSG_MANY_FILES_TO_OPEN)))
    return;
  for (const FilePtr& file : selected_dupes_)
    tscommon::desktop_services()->open_path(file->path());
}

void Fennikin::reveal_selected() {
  if (!selected_dupes_.empty())
    tscommon::desktop_services()->reveal_path(selected_dupes_.front()->path());
}

void Fennikin::invoke_custom_command() {
  std::string command_template;
  // A stored value that is not text counts as no command.
  if (auto value = view_.get_default("CustomCommand"); value && value->text())
    command_template = *value->text();
  if (command_template.empty()) {
    show("You have no custom command set up. Set it up in your preferences.");
    return;
  }
  if (selected_dupes_.empty())
    return;
  const FilePtr& selected = selected_dupes_.front();
  const GroupPtr group = results_.get_group_of_duplicate(selected.get());
  // A file without a group serves as its own reference, so the command always receives two paths.
  const FilePtr reference = group ? group->ref() : selected;
  const CustomCommand command =
      prepare_custom_command(command_template, selected->path().str(), reference->path().str());
  // Besides having nothing to start, an empty list would make the front() in the handler below
  // invalid.
  if (command.arguments.empty())
    return;
  try {
    tscommon::start_detached(command.arguments, command.working_folder);
  } catch (const std::system_error& e) {
    tscommon::log::warning("Could not start the custom command %s: %s",
                           command.arguments.front().c_str(), e.what());
  }
}

std::vector<CategoryFactory> Fennikin::_prioritization_categories() const {
  switch (app_mode_) {
  case AppMode::Standard:
    return all_categories();
  case AppMode::Music:
    return music_categories();
  case AppMode::Picture:
    return picture_categories();
  }
  // Reached only by a value outside the enumerators, which is treated like the Standard mode.
  return all_categories();
}

std::unique_ptr<gui::PrioritizeDialog> Fennikin::create_prioritize_dialog() {
  return std::make_unique<gui::PrioritizeDialog>(*this);
}

void Fennikin::reprioritize_groups(const KeyFunc& key) {
  const std::size_t changed = results_.reprioritize(key);
  // The views are told before the message is shown, so the user does not read it over outdated
  // rows.
  _results_changed();
  show("{} duplicate groups were changed by the re-prioritization.", {count_text(changed)});
}

std::pair<std::vector<std::string>, std::vector<ExportRow>> Fennikin::_get_export_data() {
  std::vector<ExportColumn> columns = export_columns_;
  // The fallback starts at index 1 because the mark column comes first. With no table columns the
  // loop does not run and the export has no columns.
  if (columns.empty())
    for (std::size_t i = 1; i < table_columns_.size(); ++i)
      columns.push_back({table_columns_[i], tscommon::trget("columns")(table_columns_[i])});
  std::vector<std::string> titles;
  for (const ExportColumn& column : columns)
    titles.push_back(tscommon::fix_surrogate_encoding(column.title));
  std::vector<ExportRow> rows;
  const std::vector<GroupPtr>& groups = results_.groups();
  for (std::size_t id = 0; id < groups.size(); ++id) {
    for (const FilePtr& file : *groups[id]) {
      const DisplayInfo info = get_display_info(file, groups[id], /*delta=*/false);
      // The group's index is the row's id, so files of one group share it: groups of three and two
      // files give 0, 0, 0, 1, 1.
      ExportRow row{id, {}};
      for (const ExportColumn& column : columns) {
        auto cell = info.find(column.name);
        // A column missing from the record becomes an empty text, which keeps every row as long as
        // the title list.
        row.texts.push_back(
            tscommon::fix_surrogate_encoding(cell == info.end() ? std::string() : cell->second));
      }
      rows.push_back(std::move(row));
    }
  }
  return {std::move(titles), std::move(rows)};
}

void Fennikin::export_to_xhtml() {
  auto [titles, rows] = _get_export_data();
  tscommon::desktop_services()->open_path(core::export_to_xhtml(titles, rows));
}

void Fennikin::export_to_csv() {
  const std::string destination =
      view_.select_dest_file(tscommon::tr("Select a destination for your exported CSV"), "csv");
  // The destination is asked for before the rows are built, so cancelling costs no work.
  if (destination.empty())
    return;
  auto [titles, rows] = _get_export_data();
  try {
    core::export_to_csv(Path(destination), titles, rows);
  } catch (const std::system_error& e) {
    show("Couldn't write to file: {}", {e.what()});
  }
}

} // namespace core
