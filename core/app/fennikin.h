#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/app/app_mode.h"
#include "core/app/fennikin_view.h"
#include "core/app/messages.h"
#include "core/app/mode_profile.h"
#include "core/app/scanner_options.h"
#include "core/files/file.h"
#include "core/grouping/group.h"
#include "core/gui/deletion_options.h"
#include "core/results/export.h"
#include "core/results/prioritize.h"
#include "core/results/results.h"
#include "core/scan/scan_type.h"
#include "core/selection/directories.h"
#include "core/selection/exclude_list.h"
#include "core/selection/ignore_list.h"
#include "tscommon/gui/progress_window.h"
#include "tscommon/path.h"
#include "tscommon/translation.h"
#include "tscommon/value.h"

namespace core {

namespace gui {
class DetailsPanel;
class ExcludeListDialogCore;
class IgnoreListDialog;
class PrioritizeDialog;
class ProblemDialog;
class ResultTable;
class StatsLabel;
class DirectoryTree;
} // namespace gui

// The application coordinator: it owns the folder selection, the lists, the results, the options
// and the progress window, runs the long operations as jobs on the worker thread, and tells its
// GUI models what changed. Everything here runs on the GUI thread but the jobs' own functions,
// which touch only what they were handed when they started; what a job produced reaches the
// results in the completion handler, on the GUI thread.
class Fennikin : public AppBroadcaster, public ResultsOwner {
public:
  static constexpr std::string_view NAME = "Fennikin";
  static constexpr std::string_view PICTURE_CACHE_TYPE = "sqlite";

  // `appdata` replaces the per-user application data folder (tests, the command line's own
  // choice); it is created when missing.
  explicit Fennikin(FennikinView& view, std::optional<tscommon::Path> appdata = std::nullopt);
  ~Fennikin() override;
  Fennikin(const Fennikin&) = delete;
  Fennikin& operator=(const Fennikin&) = delete;

  FennikinView& view() const { return view_; }
  const tscommon::Path& appdata() const { return appdata_; }
  AppMode app_mode() const { return app_mode_; }
  void set_app_mode(AppMode mode) { app_mode_ = mode; }
  std::size_t discarded_file_count() const { return discarded_file_count_; }
  // What the walk of the last completed scan left out or could not read.
  const WalkReport& last_walk_report() const { return last_walk_report_; }
  // The scan type of the last scan; absent after a load.
  std::optional<ScanType> last_scan_type() const { return last_scan_type_; }
  ExcludeList& exclude_list() { return exclude_list_; }
  Directories& directories() { return directories_; }
  Results& results() { return results_; }
  IgnoreList& ignore_list() { return ignore_list_; }
  Options& options() { return options_; }
  // The files selected in the result table, in table order.
  const std::vector<FilePtr>& selected_dupes() const { return selected_dupes_; }
  tscommon::gui::ProgressWindow& progress_window() { return progress_window_; }
  // The GUI models. The result table is null until the first scan or load, and replaced by each
  // later one.
  gui::ResultTable* result_table() const { return result_table_.get(); }
  gui::DetailsPanel& details_panel() const { return *details_panel_; }
  gui::StatsLabel& stats_label() const { return *stats_label_; }
  gui::IgnoreListDialog& ignore_list_dialog() const { return *ignore_list_dialog_; }
  gui::ExcludeListDialogCore& exclude_list_dialog() const { return *exclude_list_dialog_; }
  gui::ProblemDialog& problem_dialog() const { return *problem_dialog_; }
  // The folder selection as the directories window shows it; connected for the coordinator's life.
  gui::DirectoryTree& directory_tree() { return *directory_tree_; }

  // The folder selection, ignore list and exclusion list from the application data folder; a
  // damaged file is set aside with a log line and its list starts empty.
  void load();
  void save();

  void add_directory(const std::string& path);
  // Highest index first; an index out of range ends the removal without a notification.
  void remove_directories(std::vector<std::size_t> indexes);
  void load_directories(const tscommon::Path& path);
  void save_directories_as(const tscommon::Path& path);

  // Empties the results, replaces the result table and starts the scan job of the current mode.
  // False when nothing started: the user was told why (no scannable file, a job still running).
  // A front-end without a dialog drives the job as the dialog would: pulse() on the progress
  // window until the job has ended; the groups are then in results().
  bool start_scanning();
  void load_from(const tscommon::Path& path);
  void save_as(const tscommon::Path& path);
  // The option picture_cache_path when a front-end gave one, else the application data folder's
  // "cached_pictures.shelve" or "cached_pictures.db" after the option picture_cache_type.
  tscommon::Path _get_picture_cache_path() const;
  // The option "digest_cache_path" when it is a text (empty: no cache), else digests.db in the
  // application data folder.
  std::optional<tscommon::Path> _get_digest_cache_path() const;
  // Deletes that file; a missing one is no error.
  void clear_picture_cache();

  void apply_filter(std::string_view text);
  // The file's display record within its group; "---" in every column but the first when the
  // file or group is absent or the record cannot be made (logged).
  DisplayInfo get_display_info(const FilePtr& file, const GroupPtr& group, bool delta = false);
  std::string stat_line() const;

  void mark_all();
  void mark_none();
  void mark_invert();
  void mark_dupe(const FilePtr& file, bool marked);
  void toggle_selected_mark_state();
  // The files that are not the reference of their group.
  std::vector<FilePtr> without_ref(const std::vector<FilePtr>& files) const;

  // The view's stored value; with a fallback, converted to the fallback's kind, and the fallback
  // itself when there is no value or it does not convert.
  std::optional<tscommon::Value>
  get_default(std::string_view key, std::optional<tscommon::Value> fallback = std::nullopt);
  void set_default(std::string_view key, const tscommon::Value& value);

  // The current mode's choices.
  virtual ModeProfile mode() const { return mode_profile(app_mode_); }

  // Acting on the results (fennikin_actions.cpp).
  static constexpr std::string_view MSG_NO_SELECTED_DUPES =
      tscommon::tr_noop("There are no selected duplicates. Nothing has been done.");
  static constexpr std::string_view MSG_NO_MARKED_DUPES =
      tscommon::tr_noop("There are no marked duplicates. Nothing has been done.");
  static constexpr std::string_view MSG_MANY_FILES_TO_OPEN = tscommon::tr_noop(
      "You're about to open many files at once. Depending on what those files are opened with, "
      "doing so can create quite a mess. Continue?");
  gui::DeletionOptions& deletion_options() { return deletion_options_; }
  // Whether the result table shows the duplicates alone; the table keeps it current.
  bool power_marker = false;
  // A column of the exports: its name and its title.
  struct ExportColumn {
    std::string name;
    std::string title;
  };
  // The result table's visible columns in display order, without the mark column; until the
  // table gives them, every column of the mode but the mark column, titled by its name.
  void set_export_columns(std::vector<ExportColumn> columns) {
    export_columns_ = std::move(columns);
  }

  void delete_marked();
  void copy_or_move_marked(bool copy);
  // The per-file step of the copy and move jobs; answers the new path.
  tscommon::Path copy_or_move(const FilePtr& file, bool copy, const std::string& destination,
                              DestType dest_type);
  void clean_empty_dirs(const tscommon::Path& folder);
  void remove_selected();
  void remove_marked();
  void remove_duplicates(const std::vector<FilePtr>& files);
  void add_selected_to_ignore_list();
  void make_selected_reference();
  bool rename_selected(const std::string& newname);
  void open_selected();
  void reveal_selected();
  void invoke_custom_command();
  // The categories the re-prioritize dialog offers in the current mode.
  std::vector<CategoryFactory> _prioritization_categories() const;
  // A new re-prioritize dialog model over the current results, for each opening of the dialog.
  std::unique_ptr<gui::PrioritizeDialog> create_prioritize_dialog();
  void reprioritize_groups(const KeyFunc& key);
  void export_to_xhtml();
  void export_to_csv();
  std::pair<std::vector<std::string>, std::vector<ExportRow>> _get_export_data();

  // For the GUI models.
  void _select_dupes(std::vector<FilePtr> files);
  void _results_changed();
  tscommon::SortValue _get_dupe_sort_key(const FilePtr& dupe, const Group& group,
                                         std::string_view key, bool delta) override;
  tscommon::SortValue _get_group_sort_key(const Group& group, std::string_view key) override;
  // The file object of a stored path in the current mode, its metadata read; null when no class
  // handles it or it cannot be read.
  FilePtr _get_file(std::string_view path) const;

private:
  // What a job produced, handed from the worker to the completion handler.
  struct JobOutcome;

  // False, after telling the user, when another job is running.
  bool _start_job(JobType type, tscommon::gui::ProgressWindow::Target target);
  void _job_completed(const std::string& jobid);
  bool _job_error(const std::string& jobid, const std::exception_ptr& error);
  void _recreate_result_table();
  void show(std::string_view message, std::initializer_list<std::string_view> values = {});
  void show_job_in_progress();
  // The file factory of a mode, safe on the worker thread: it reads nothing of the coordinator.
  static FilePtr make_file(const ModeProfile& profile, std::string_view stored);

  FennikinView& view_;
  tscommon::Path appdata_;
  AppMode app_mode_ = AppMode::Standard;
  std::size_t discarded_file_count_ = 0;
  WalkReport last_walk_report_;
  ExcludeList exclude_list_;
  Directories directories_;
  Results results_;
  IgnoreList ignore_list_;
  Options options_;
  std::vector<FilePtr> selected_dupes_;
  // The sort rules and columns of the mode of the last scan or load, which the result table shows.
  SortKeyRules sort_rules_;
  std::vector<std::string> table_columns_;
  std::shared_ptr<JobOutcome> outcome_;
  std::unique_ptr<gui::ResultTable> result_table_;
  std::unique_ptr<gui::DetailsPanel> details_panel_;
  std::unique_ptr<gui::StatsLabel> stats_label_;
  std::unique_ptr<gui::IgnoreListDialog> ignore_list_dialog_;
  std::unique_ptr<gui::ExcludeListDialogCore> exclude_list_dialog_;
  std::unique_ptr<gui::ProblemDialog> problem_dialog_;
  // What the running copy, move or delete job did, applied to the results when it completes.
  struct MarkedOutcome;
  std::shared_ptr<MarkedOutcome> marked_outcome_;
  void _apply_marked_outcome(JobType type);
  // Starts a copy, move or delete job over the marked duplicates, `step` acting on each one
  // with its group's reference.
  void _start_marked_job(JobType type, std::function<void(File&, const File&)> step);
  // The scan type of the last scan; absent after a load.
  std::optional<ScanType> last_scan_type_;
  gui::DeletionOptions deletion_options_;
  std::vector<ExportColumn> export_columns_;
  std::unique_ptr<gui::DirectoryTree> directory_tree_;
  // Last, so that it is destroyed first: a running job is cancelled and waited for while
  // everything it was handed still exists.
  tscommon::gui::ProgressWindow progress_window_;
};

} // namespace core
