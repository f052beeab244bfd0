/*
 * Coordinates the view and the core: it holds the folders, exclusions, ignore list, results and
 * selection, and tells the gui models of changes through notify. Scans and loads follow one path:
 * start_scanning or load_from hands a function to _start_job, that function fills a shared
 * JobOutcome, and the progress window calls back _job_completed, which moves the outcome into the
 * results, or _job_error, which drops it. A new job is refused while another runs, so a single
 * outcome is pending at a time. Code here that regroups or filters the results calls
 * _results_changed afterwards, so that selection and listeners follow.
 */
#include "core/app/fennikin.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <pugixml.hpp>

#include "core/files/fs_error.h"
#include "core/gui/details_panel.h"
#include "core/gui/directory_tree.h"
#include "core/gui/exclude_list_dialog.h"
#include "core/gui/ignore_list_dialog.h"
#include "core/gui/problem_dialog.h"
#include "core/gui/result_table.h"
#include "core/gui/stats_label.h"
#include "core/results/results_file.h"
#include "core/scan/scan_job.h"
#include "core/se/file.h"
#include "core/selection/xml_file.h"
#include "tscommon/conflict.h"
#include "tscommon/desktop_services.h"
#include "tscommon/exception_text.h"
#include "tscommon/log.h"
#include "tscommon/translation.h"
#include "tscommon/util.h"

namespace core {

using tscommon::Path;

// What a scan or a load produces. The job writes it through the pointer it captured and
// _job_completed reads it once the job is over, so the two never need a lock. A scan leaves
// `loaded` untouched, and a load fills nothing else.
struct Fennikin::JobOutcome {
  // Scan.
  std::vector<GroupPtr> groups;
  std::size_t discarded = 0;
  // Files a name or tag scan left out at its match limit.
  std::size_t left_out = 0;
  std::size_t match_limit = 0;
  // Kept past the scan itself, because _job_completed still takes the found folder states and the
  // walk report from it.
  std::shared_ptr<FolderWalk> walk;
  // Load.
  LoadedResults loaded;
};

namespace {

constexpr std::string_view DIRECTORIES_FILE = "last_directories.xml";
constexpr std::string_view IGNORE_LIST_FILE = "ignore_list.xml";
constexpr std::string_view EXCLUDE_LIST_FILE = "exclude_list.xml";

// The characters the filter escapes so that the user's text is matched literally; "*" becomes a
// wildcard instead.
constexpr std::string_view FILTER_SPECIAL = "()[]\\.|+?^";

// Turns the user's text into a regular expression. For "a.b*" the dot is escaped and the star
// gains a dot before it, which gives "a\.b.*". A character yields two at most, hence the reserved
// size.
std::string escape_filter(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    if (FILTER_SPECIAL.find(c) != std::string_view::npos)
      out += '\\';
    else if (c == '*')
      out += '.';
    out += c;
  }
  return out;
}

// A list file of the application data folder that exists but cannot be read as XML is set aside
// under a name of its own before its list starts empty, so that saving at shutdown does not
// destroy what the user may still recover. False when the file is set aside or missing.
bool readable_list_file(const Path& file) {
  if (!file.exists())
    return false;
  pugi::xml_document document;
  if (load_xml_file(file, document))
    return true;
  const Path folder = file.parent();
  std::vector<std::string> names;
  // A folder that cannot be listed does not stop the attempt: the name is then chosen against
  // whatever names were gathered.
  try {
    for (const Path& child : folder.listdir())
      names.emplace_back(child.name());
  } catch (const std::system_error&) {
  }
  // "ignore_list.xml" is to become "ignore_list.xml.damaged"; the folder's names are passed along
  // so that a copy set aside earlier keeps its own name.
  const std::string aside =
      tscommon::get_conflicted_name(names, std::string(file.name()) + ".damaged");
  try {
    file.rename(folder / Path(aside));
    tscommon::log::warning("%s could not be read; set aside as %s, its list starts empty",
                           file.str().c_str(), aside.c_str());
  } catch (const std::system_error& e) {
    tscommon::log::warning("%s could not be read, nor set aside (%s); its list starts empty",
                           file.str().c_str(), e.what());
  }
  // Also reached when the rename failed. The unreadable file is then still in place, which load
  // can tell from a missing one by asking whether it exists.
  return false;
}

} // namespace

// The exclusion list is handed to the folders by address, and the callbacks and gui models refer
// to this object, so it must stay where it was built. No result table is made here:
// _recreate_result_table does that when a scan starts or a load completes.
Fennikin::Fennikin(FennikinView& view, std::optional<Path> appdata)
    : view_(view), appdata_(appdata ? std::move(*appdata)
                                    : tscommon::desktop_services()->special_folder_path(
                                          tscommon::SpecialFolder::AppData)),
      directories_(&exclude_list_),
      results_(*this), options_{{"escape_filter_regexp", true},
                                {"clean_empty_dirs", false},
                                {"ignore_hardlink_matches", false},
                                {"copymove_dest_type", static_cast<int>(DestType::Relative)},
                                {"picture_cache_type", std::string(PICTURE_CACHE_TYPE)}},
      progress_window_([this](const std::string& jobid) { _job_completed(jobid); },
                       [this](const std::string& jobid, const std::exception_ptr& error) {
                         return _job_error(jobid, error);
                       }) {
  // The stored value may be of another kind, so it is converted first; one that does not convert
  // counts as debug mode off.
  if (auto debug = view_.get_default("DebugMode")) {
    auto flag = debug->converted_to(tscommon::Value::Kind::boolean);
    if (flag && *flag->boolean()) {
      tscommon::log::set_threshold(tscommon::log::Level::debug);
      tscommon::log::info("Debug mode enabled");
    }
  }
  // A failure is only logged, so the application still starts; save tries to create the folder
  // again.
  try {
    if (!appdata_.exists())
      appdata_.makedirs();
  } catch (const std::system_error& e) {
    tscommon::log::warning("Could not create the application data folder %s: %s",
                           appdata_.str().c_str(), e.what());
  }
  // Set before the gui models are built, since get_display_info and the sort keys read these two
  // and no result table has filled them yet.
  sort_rules_ = mode().sort_rules;
  table_columns_ = mode().columns;
  details_panel_ = std::make_unique<gui::DetailsPanel>(*this);
  stats_label_ = std::make_unique<gui::StatsLabel>(*this);
  ignore_list_dialog_ = std::make_unique<gui::IgnoreListDialog>(*this);
  exclude_list_dialog_ = std::make_unique<gui::ExcludeListDialogCore>(*this);
  problem_dialog_ = std::make_unique<gui::ProblemDialog>(*this);
  stats_label_->connect();
  details_panel_->connect();
  directory_tree_ = std::make_unique<gui::DirectoryTree>(*this);
  directory_tree_->connect();
}

// Defined where the gui classes are complete, as std::unique_ptr needs them to be in order to
// delete its object.
Fennikin::~Fennikin() = default;

// The message is translated before its placeholders are filled: once a file name stood in the
// text, no translation would match it.
void Fennikin::show(std::string_view message, std::initializer_list<std::string_view> values) {
  view_.show_message(tscommon::fill_format(tscommon::tr(message), values));
}

// Each list is read only if its file passes readable_list_file, and its listeners are told in
// either case, so that they also show a list that stayed empty.
void Fennikin::load() {
  if (const Path file = appdata_ / Path(DIRECTORIES_FILE); readable_list_file(file))
    directories_.load_from_file(file);
  notify(AppMessage::directories_changed);
  if (const Path file = appdata_ / Path(IGNORE_LIST_FILE); readable_list_file(file))
    ignore_list_.load_from_xml(file);
  ignore_list_dialog_->refresh();
  // Three cases: a readable file is loaded; a missing one, or one just set aside, brings back the
  // default exclusions; a damaged file that could not be set aside still exists, so the list stays
  // empty without defaults.
  const Path exclusions = appdata_ / Path(EXCLUDE_LIST_FILE);
  if (readable_list_file(exclusions))
    exclude_list_.load_from_xml(exclusions);
  else if (!exclusions.exists())
    exclude_list_.restore_defaults();
  exclude_list_dialog_->refresh();
}

// The three files share one try block, so the first that fails to write also skips those after it.
// The save_session notification goes out regardless, letting listeners store their own state even
// when the folder is not writable.
void Fennikin::save() {
  try {
    if (!appdata_.exists())
      appdata_.makedirs();
    directories_.save_to_file(appdata_ / Path(DIRECTORIES_FILE));
    ignore_list_.save_to_xml(appdata_ / Path(IGNORE_LIST_FILE));
    exclude_list_.save_to_xml(appdata_ / Path(EXCLUDE_LIST_FILE));
  } catch (const std::system_error& e) {
    tscommon::log::error("Could not save the application state in %s: %s", appdata_.str().c_str(),
                         e.what());
    show("Couldn't write to file: {}", {e.what()});
  }
  notify(AppMessage::save_session);
}

void Fennikin::add_directory(const std::string& path) {
  // The empty text (what a dropped address that is no local file becomes) would otherwise stand
  // for the working folder.
  if (path.empty()) {
    show("'{}' does not exist.", {path});
    return;
  }
  try {
    directories_.add_path(Path(path));
    notify(AppMessage::directories_changed);
  } catch (const AlreadyThereError&) {
    show("'{}' already is in the list.", {path});
  } catch (const InvalidPathError&) {
    show("'{}' does not exist.", {path});
  } catch (const std::invalid_argument&) {
    // A text no path can hold (a NUL byte) names nothing that exists.
    show("'{}' does not exist.", {path});
  }
}

// Removes from the highest index down, so that an erasure does not shift the ones still to come:
// with {0, 2} of three folders, 2 goes first and 0 still means the same folder. The indexes must
// be distinct, as a repeated one would hit the folder that moved into the gap.
void Fennikin::remove_directories(std::vector<std::size_t> indexes) {
  std::sort(indexes.begin(), indexes.end(), std::greater<>());
  for (std::size_t index : indexes) {
    // After the descending sort an index beyond the end comes up first, so such a request returns
    // before anything is erased and without a notification.
    if (index >= directories_.size())
      return;
    directories_.erase(index);
  }
  notify(AppMessage::directories_changed);
}

void Fennikin::load_directories(const Path& path) {
  // Checked before the selection is emptied: a damaged file must not cost the user the folders
  // chosen so far.
  if (pugi::xml_document document; !load_xml_file(path, document)) {
    show("'{}' is not a readable directories file.", {path.str()});
    return;
  }
  directories_.clear();
  directories_.load_from_file(path);
  notify(AppMessage::directories_changed);
}

void Fennikin::save_directories_as(const Path& path) {
  try {
    directories_.save_to_file(path);
  } catch (const std::system_error& e) {
    show("Couldn't write to file: {}", {e.what()});
  }
}

// Answers whether the job was started. Callers store their outcome only on true, because on false
// outcome_ may still belong to the job that is running.
bool Fennikin::_start_job(JobType type, tscommon::gui::ProgressWindow::Target target) {
  try {
    progress_window_.run(std::string(job_id(type)), job_title(type), std::move(target));
    return true;
  } catch (const tscommon::JobInProgressError&) {
    show_job_in_progress();
    return false;
  }
}

void Fennikin::show_job_in_progress() {
  show("A previous action is still hanging in there. You can't start a new one yet. Wait a few "
       "seconds, then try again.");
}

bool Fennikin::start_scanning() {
  // Refused before the results are emptied: a front-end without a modal dialog may ask while a
  // job runs, and the user's results must not vanish for a scan that does not start.
  if (progress_window_.job_running()) {
    show_job_in_progress();
    return false;
  }
  const ModeProfile profile = mode();
  if (!profile.make_scanner) {
    show("This mode cannot scan yet.");
    return false;
  }
  std::shared_ptr<Scanner> scanner = profile.make_scanner();
  if (!directories_.has_any_file()) {
    show("The selected directories contain no scannable file.");
    return false;
  }
  // The options may carry a scan type that the current mode does not offer. The first one offered
  // then takes its place, so a scanner must offer at least one.
  apply_scanner_options(*scanner, options_);
  const auto offered = scanner->get_scan_options();
  if (std::none_of(offered.begin(), offered.end(), [&](const ScanOption& option) {
        return option.scan_type == scanner->scan_type;
      })) {
    tscommon::log::warning("Scan type %d is not one of this mode's; scanning with %s",
                           static_cast<int>(scanner->scan_type), offered.front().label.c_str());
    scanner->scan_type = offered.front().scan_type;
  }
  if (app_mode_ == AppMode::Picture)
    scanner->cache_path = _get_picture_cache_path();
  scanner->digest_cache_path = _get_digest_cache_path();

  // From here on the old results are gone: all the checks that can refuse the scan with a message
  // of their own come before this point. The table is rebuilt so that its columns and sort rules
  // fit the current mode.
  results_.set_groups({});
  _recreate_result_table();
  _results_changed();

  // The inputs are copied into the job, but the ignore list goes in as a pointer, so the list
  // itself must outlive the scan.
  ScanInputs inputs;
  inputs.fileclasses = profile.fileclasses;
  inputs.folderclass = se::folder_class();
  inputs.ignore_list = &ignore_list_;
  inputs.ignore_hardlink_matches = option_bool(options_, "ignore_hardlink_matches", false);
  auto outcome = std::make_shared<JobOutcome>();
  // Made here, on the GUI thread: the walk then reads only its own copy of the selection.
  outcome->walk = std::make_shared<FolderWalk>(directories_);
  // The job owns a share of the outcome and the scanner, since this function returns while the job
  // may still be running. The counts are read after collect_and_scan, when the scanner has them.
  const bool started = _start_job(JobType::Scan, [outcome, scanner, inputs](tscommon::Job& j) {
    outcome->groups = collect_and_scan(*scanner, *outcome->walk, inputs, j);
    outcome->discarded = scanner->discarded_file_count();
    outcome->left_out = scanner->left_out_file_count();
    outcome->match_limit = scanner->match_limit;
  });
  // The completion callback must come after this assignment, since _job_completed takes its data
  // from outcome_.
  if (started) {
    outcome_ = std::move(outcome);
    last_scan_type_ = scanner->scan_type;
  }
  return started;
}

// Loads a results file in the background. The present results stay until _job_completed replaces
// them, so a load that fails or is refused costs them only their filter.
void Fennikin::load_from(const Path& path) {
  if (!results_.filters().empty()) {
    results_.apply_filter({});
    _results_changed();
  }
  const ModeProfile profile = mode();
  auto outcome = std::make_shared<JobOutcome>();
  // The profile is captured by value and passed to make_file, so the job neither touches this
  // object nor depends on the mode in force when it runs.
  const bool started = _start_job(JobType::Load, [outcome, path, profile](tscommon::Job& j) {
    outcome->loaded = read_results_file(
        path, [&profile](std::string_view stored) { return make_file(profile, stored); }, j);
  });
  if (started)
    outcome_ = std::move(outcome);
}

void Fennikin::save_as(const Path& path) {
  try {
    save_to_xml(results_, path);
  } catch (const std::system_error& e) {
    show("Couldn't write to file: {}", {e.what()});
  }
}

// Rebuilds a file from its stored path. The answer is null when the text cannot be a path, when no
// class takes the file, or when its metadata cannot be read. Folders are accepted besides the
// mode's own classes, so that results made of folders can be read back too.
FilePtr Fennikin::make_file(const ModeProfile& profile, std::string_view stored) {
  Path path;
  try {
    path = Path(stored);
  } catch (const std::invalid_argument&) {
    return nullptr;
  }
  std::vector<FileClass> classes = profile.fileclasses;
  classes.push_back(se::folder_class());
  FilePtr file = get_file(path, classes);
  if (!file)
    return nullptr;
  try {
    file->read_all_info(profile.metadata_to_read);
  } catch (const std::system_error&) {
    return nullptr;
  }
  return file;
}

FilePtr Fennikin::_get_file(std::string_view path) const {
  return make_file(mode(), path);
}

void Fennikin::_job_completed(const std::string& jobid) {
  const JobType type = job_type(jobid);
  // Taken out first, so that outcome_ is already free if something called below starts another
  // job. It is null after a move, copy or deletion, whose cases leave it alone and go through
  // _apply_marked_outcome.
  std::shared_ptr<JobOutcome> outcome = std::move(outcome_);
  switch (type) {
  case JobType::Scan:
    // The groups go in before _results_changed, whose listeners read them. The walk worked on a
    // copy of the folder selection, so the states it found have to be stored back into
    // directories_.
    results_.set_groups(std::move(outcome->groups));
    discarded_file_count_ = outcome->discarded;
    directories_.store_found_states(outcome->walk->found_states());
    last_walk_report_ = outcome->walk->report();
    _results_changed();
    if (results_.groups().empty())
      show("No duplicates found.");
    else
      view_.show_results_window();
    if (outcome->left_out != 0)
      show("The scan reached its limit of %d matches; %d files with more matches were left out "
           "of the groups.",
           {std::to_string(outcome->match_limit), std::to_string(outcome->left_out)});
    return;
  case JobType::Load:
    apply_loaded_results(results_, std::move(outcome->loaded));
    // The count and the scan type describe the last scan made here and say nothing about results
    // read from a file, so both are cleared before listeners are told.
    discarded_file_count_ = 0;
    last_scan_type_.reset();
    _recreate_result_table();
    _results_changed();
    view_.show_results_window();
    return;
  // Moving and deleting are followed by a results update, while copying leaves the groups as they
  // were and needs none.
  case JobType::Move:
  case JobType::Delete:
    _apply_marked_outcome(type);
    _results_changed();
    break;
  case JobType::Copy:
    _apply_marked_outcome(type);
    break;
  }
  // Only jobs on marked files get this far. A single problem replaces the success message with the
  // problem dialog, which is refreshed first so that it opens with the current problems.
  if (!results_.problems().empty()) {
    problem_dialog_->refresh();
    view_.show_problem_dialog();
    return;
  }
  switch (type) {
  case JobType::Copy:
    show("All marked files were copied successfully.");
    break;
  case JobType::Move:
    show("All marked files were moved successfully.");
    break;
  case JobType::Delete:
    show("All marked files were successfully sent to Trash.");
    break;
  // Both have returned above; the cases are listed to keep the switch complete.
  case JobType::Scan:
  case JobType::Load:
    break;
  }
}

// Drops whatever the failed job left pending, then separates two cases: a failed load is reported
// to the user and answered with false, while the error of another job is thrown on to the caller.
bool Fennikin::_job_error(const std::string& jobid, const std::exception_ptr& error) {
  outcome_.reset();
  marked_outcome_.reset();
  if (job_type(jobid) != JobType::Load)
    std::rethrow_exception(error);
  // An exception_ptr cannot be inspected directly, so the error is thrown again here to reach its
  // text. One not derived from std::exception passes through.
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    show("Could not load file: {}", {e.what()});
  }
  return false;
}

void Fennikin::_recreate_result_table() {
  const ModeProfile profile = mode();
  sort_rules_ = profile.sort_rules;
  table_columns_ = profile.columns;
  // The replaced table lives until the new results window exists: the old window still shows it.
  std::unique_ptr<gui::ResultTable> replaced = std::move(result_table_);
  // The old table stops listening at once, although it is still alive, and the new one is
  // connected before the view builds a window on it.
  if (replaced)
    replaced->disconnect();
  result_table_ = std::make_unique<gui::ResultTable>(*this, gui::result_table_layout(app_mode_));
  result_table_->connect();
  view_.create_results_window();
}

Path Fennikin::_get_picture_cache_path() const {
  // A front-end may name the cache file itself (the command line's --picture-cache).
  if (auto chosen = options_.find("picture_cache_path"); chosen != options_.end()) {
    if (const std::string* text = chosen->second.text(); text && !text->empty())
      return Path(*text);
  }
  auto type = options_.find("picture_cache_type");
  const bool shelve =
      type != options_.end() && type->second.text() && *type->second.text() == "shelve";
  // Only the exact text "shelve" selects the shelve file; a missing option, a value that is not
  // text or another word gives the .db file.
  return appdata_ / Path(shelve ? "cached_pictures.shelve" : "cached_pictures.db");
}

// Three cases: without the option, or with a value that is not text, the file is digests.db in the
// application data folder; an empty text means no cache file; other text is the path itself. The
// picture cache differs here, as an empty path there falls back to the default.
std::optional<Path> Fennikin::_get_digest_cache_path() const {
  auto chosen = options_.find("digest_cache_path");
  if (chosen == options_.end() || !chosen->second.text())
    return appdata_ / Path("digests.db");
  if (chosen->second.text()->empty())
    return std::nullopt;
  return Path(*chosen->second.text());
}

void Fennikin::clear_picture_cache() {
  // Asks the same method as a picture scan does, so the file removed is the one the next scan
  // would use.
  const Path cache = _get_picture_cache_path();
  if (!cache.exists())
    return;
  try {
    cache.remove();
  } catch (const std::system_error& e) {
    tscommon::log::warning("Could not delete the picture cache %s: %s", cache.str().c_str(),
                           e.what());
  }
}

void Fennikin::apply_filter(std::string_view text) {
  // The empty filter lifts the earlier ones first, so the new text is matched against all the
  // results and not just those still showing.
  results_.apply_filter({});
  const bool escape = option_bool(options_, "escape_filter_regexp", true);
  // With escaping on, "(1)" is sent as "\(1\)" and matches those three characters; with it off,
  // the user's text is used as a regular expression of its own.
  results_.apply_filter(escape ? escape_filter(text) : std::string(text));
  _results_changed();
}

// A null file or group, or a file that throws while describing itself, gives a placeholder row, so
// one bad file does not keep the table from being shown.
DisplayInfo Fennikin::get_display_info(const FilePtr& file, const GroupPtr& group, bool delta) {
  if (file && group) {
    try {
      return file->get_display_info(*group, delta);
    } catch (const std::exception& e) {
      const std::string error = tscommon::describe_exception(std::current_exception());
      // The type is the text before the first colon; without a colon, find gives npos and the
      // whole text is kept.
      const std::string type = error.substr(0, error.find(':'));
      tscommon::log::warning("Exception (type: %s) on GetDisplayInfo for %s: %s", type.c_str(),
                             file->path().str().c_str(), e.what());
    }
  }
  DisplayInfo blank;
  // Starts at 1, so the first column gets no entry.
  for (std::size_t i = 1; i < table_columns_.size(); ++i)
    blank[table_columns_[i]] = "---";
  return blank;
}

std::string Fennikin::stat_line() const {
  std::string line = results_.stat_line();
  // Three discarded files add " (3 discarded)" to the line; with zero it stays as the results gave
  // it.
  if (discarded_file_count_ != 0)
    line = tscommon::fill_format(tscommon::tr("%s (%d discarded)"),
                                 {line, std::to_string(discarded_file_count_)});
  return line;
}

void Fennikin::mark_all() {
  results_.mark_all();
  notify(AppMessage::marking_changed);
}

void Fennikin::mark_none() {
  results_.mark_none();
  notify(AppMessage::marking_changed);
}

void Fennikin::mark_invert() {
  results_.mark_invert();
  notify(AppMessage::marking_changed);
}

void Fennikin::mark_dupe(const FilePtr& file, bool marked) {
  if (marked)
    results_.mark(file);
  else
    results_.unmark(file);
  notify(AppMessage::marking_changed);
}

// Reference files are left out first. If the rest share one state, each is flipped; if they
// differ, all become marked. A selection of marked, unmarked, marked thus ends up fully marked,
// and a second call unmarks it.
void Fennikin::toggle_selected_mark_state() {
  const std::vector<FilePtr> selected = without_ref(selected_dupes_);
  if (selected.empty())
    return;
  const bool first = results_.is_marked(selected.front());
  // Settled before the loop below, which changes the very marks compared here.
  const bool same = std::all_of(selected.begin(), selected.end(), [&](const FilePtr& file) {
    return results_.is_marked(file) == first;
  });
  for (const FilePtr& file : selected) {
    if (same)
      results_.mark_toggle(file);
    else
      results_.mark(file);
  }
  notify(AppMessage::marking_changed);
}

std::vector<FilePtr> Fennikin::without_ref(const std::vector<FilePtr>& files) const {
  std::vector<FilePtr> out;
  for (const FilePtr& file : files) {
    GroupPtr group = results_.get_group_of_duplicate(file.get());
    // A file that belongs to no group is kept; only one that is the reference of its own group is
    // dropped.
    if (!group || group->ref() != file)
      out.push_back(file);
  }
  return out;
}

// The kind of `fallback` decides the kind of the answer: a stored value of another kind is
// converted, and `fallback` is used when that fails. Without a fallback the stored value is passed
// on in whatever kind it has.
std::optional<tscommon::Value> Fennikin::get_default(std::string_view key,
                                                     std::optional<tscommon::Value> fallback) {
  std::optional<tscommon::Value> value = view_.get_default(key);
  if (!value)
    return fallback;
  if (!fallback || value->kind() == fallback->kind())
    return value;
  std::optional<tscommon::Value> converted = value->converted_to(fallback->kind());
  return converted ? converted : fallback;
}

void Fennikin::set_default(std::string_view key, const tscommon::Value& value) {
  view_.set_default(key, value);
}

// Selecting the same files again sends no notification. The comparison includes order, so the same
// files in another order count as a new selection.
void Fennikin::_select_dupes(std::vector<FilePtr> files) {
  if (files == selected_dupes_)
    return;
  selected_dupes_ = std::move(files);
  notify(AppMessage::dupes_selected);
}

void Fennikin::_results_changed() {
  // Files that no longer belong to a group leave the selection before listeners are told, so none
  // of them meets a stale one. No dupes_selected is sent for this; listeners have to reread the
  // selection on results_changed.
  std::erase_if(selected_dupes_,
                [&](const FilePtr& file) { return !results_.get_group_of_duplicate(file.get()); });
  notify(AppMessage::results_changed);
}

// The sort rules are those stored when the table was last built, or by the constructor, so sorting
// stays in step with the columns shown without asking for the mode's profile at each key.
tscommon::SortValue Fennikin::_get_dupe_sort_key(const FilePtr& dupe, const Group& group,
                                                 std::string_view key, bool delta) {
  return dupe_sort_key(results_, dupe, group, key, delta, sort_rules_);
}

tscommon::SortValue Fennikin::_get_group_sort_key(const Group& group, std::string_view key) {
  return group_sort_key(results_, group, key, sort_rules_);
}

} // namespace core
