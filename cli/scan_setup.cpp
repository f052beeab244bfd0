/*
 * Turns the parsed command-line options into a configured coordinator. configure_scan runs the
 * helpers in a fixed order: the mode comes first, because the scanner and the scan types it offers
 * are taken from the mode's profile, then the scanner settings, exclusion expressions, folders and
 * last the ignore list. Nothing is rolled back, so an error thrown by one step leaves the earlier
 * ones applied to the coordinator.
 */
#include "cli/scan_setup.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string_view>
#include <sys/stat.h>
#include <system_error>

#include <pugixml.hpp>

#include "cli/escape.h"
#include "cli/picture_layer.h"
#include "tscommon/regex.h"
#include "tscommon/translation.h"
#include "tscommon/util.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// One row per command-line name, with the type it stands for in each mode: "contents" is Contents
// for standard and music but FuzzyBlock for pictures.
struct ScanTypeName {
  std::string_view name;
  core::ScanType standard_type;
  core::ScanType music_type;
  core::ScanType picture_type;
};

// How the command line names each scan type; a mode that does not have a name maps it to a type
// it does not offer, which the mode check then refuses.
constexpr ScanTypeName SCAN_TYPE_NAMES[] = {
    {"filename", core::ScanType::Filename, core::ScanType::Filename, core::ScanType::Filename},
    {"contents", core::ScanType::Contents, core::ScanType::Contents, core::ScanType::FuzzyBlock},
    {"folders", core::ScanType::Folders, core::ScanType::Folders, core::ScanType::Folders},
    {"fields", core::ScanType::Fields, core::ScanType::Fields, core::ScanType::Fields},
    {"fields-no-order", core::ScanType::FieldsNoOrder, core::ScanType::FieldsNoOrder,
     core::ScanType::FieldsNoOrder},
    {"tags", core::ScanType::Tag, core::ScanType::Tag, core::ScanType::Tag},
    {"exif", core::ScanType::ExifTimestamp, core::ScanType::ExifTimestamp,
     core::ScanType::ExifTimestamp},
};

// The name of the scan type the run asked for, or of its mode's default.
std::string_view scan_type_name(const Options& options) {
  if (options.scan_type)
    return *options.scan_type;
  return options.mode == Mode::Music ? "tags" : "contents";
}

// Finds the row of the name and reads the column of the current mode. Only a name without a row is
// refused here; whether the mode offers the type is checked later, in configure_scan.
core::ScanType scan_type_for(const Options& options) {
  const std::string_view name = scan_type_name(options);
  for (const auto& entry : SCAN_TYPE_NAMES) {
    if (entry.name != name)
      continue;
    switch (options.mode) {
    case Mode::Standard:
      return entry.standard_type;
    case Mode::Music:
      return entry.music_type;
    case Mode::Picture:
      return entry.picture_type;
    }
  }
  throw UsageError("--scan-type: unknown scan type '" + std::string(name) +
                   "' (choose from filename, contents, folders, fields, fields-no-order, tags, "
                   "exif)");
}

// The folder as an absolute path; UsageError when it is missing or not a folder.
tscommon::Path existing_folder(const std::string& text) {
  std::error_code error;
  // Folds "." and ".." by text alone: with /data as the current folder, "a/../b" becomes /data/b.
  // Symbolic links are not resolved, and a link to a folder passes the check below.
  fs::path path = fs::absolute(fs::path(text), error).lexically_normal();
  if (error || !fs::exists(path, error))
    throw UsageError("'" + text + "' does not exist");
  if (!fs::is_directory(path, error))
    throw UsageError("'" + text + "' is not a folder");
  return tscommon::Path(path.string());
}

// The expression that leaves out every name beginning with a dot, files and folders alike.
constexpr std::string_view HIDDEN_NAMES_REGEX = R"(^\..*)";

// The defaults go in first, so the user's expressions have the last word: one equal to
// HIDDEN_NAMES_REGEX is marked again even after `hidden` unmarked it.
void set_up_exclusions(core::ExcludeList& list, const Options& options) {
  if (options.default_excludes) {
    list.restore_defaults();
    if (options.hidden)
      list.unmark(std::string(HIDDEN_NAMES_REGEX));
  }
  for (const auto& regex : options.exclude_regexes) {
    // An expression already in the list, from the defaults or given twice, is not added again but
    // is still marked below.
    if (!list.contains(regex)) {
      try {
        list.add(regex);
      } catch (const tscommon::RegexError& e) {
        throw UsageError("--exclude-regex '" + regex + "' does not compile: " + e.what());
      } catch (const core::ForbiddenExpressionError& e) {
        throw UsageError("--exclude-regex '" + regex + "': " + e.what());
      }
    }
    list.mark(regex);
  }
}

void set_up_folders(core::Directories& directories, const Options& options, std::ostream& notes) {
  // `hidden` acts in two places: here on the folder walk, and in set_up_exclusions on the default
  // expression for dot names.
  directories.walk_options().exclude_hidden = !options.hidden;
  for (const auto& text : options.folders) {
    tscommon::Path folder = existing_folder(text);
    try {
      directories.add_path(folder);
    } catch (const core::AlreadyThereError&) {
      notes << "fennikin-cli: "
            << tscommon::fill_format(tscommon::tr("'{}' is already in the list; skipped"),
                                     {terminal_text(text)})
            << "\n";
    }
  }
  // A reference already covered by `folders` only changes state. Excludes are applied afterwards,
  // so a folder named in both lists has Excluded set last.
  for (const auto& text : options.references) {
    tscommon::Path folder = existing_folder(text);
    if (!directories.contains(folder))
      directories.add_path(folder);
    directories.set_state(folder, core::DirectoryState::Reference);
  }
  for (const auto& text : options.excludes) {
    tscommon::Path folder = existing_folder(text);
    if (!directories.contains(folder))
      throw UsageError("--exclude: '" + text + "' is not inside a folder being scanned");
    directories.set_state(folder, core::DirectoryState::Excluded);
  }
}

[[noreturn]] void unreadable_ignore_list(const std::string& file, const std::string& why) {
  throw std::runtime_error(tscommon::fill_format(
      tscommon::tr("cannot read the ignore list '{}': {}"), {terminal_text(file), why}));
}

// A file that exists but is no ignore list is an error: leaving it out would quietly show the
// pairs the user meant to ignore.
void load_ignore_list(core::IgnoreList& list, const std::string& file) {
  struct stat st;
  // The kind of file is settled before opening, since opening a FIFO for reading would block until
  // a writer came. stat follows symbolic links, so a link to a regular file is accepted.
  if (::stat(file.c_str(), &st) != 0)
    unreadable_ignore_list(file, std::generic_category().message(errno));
  if (S_ISDIR(st.st_mode))
    unreadable_ignore_list(file, std::generic_category().message(EISDIR));
  // A device or a FIFO could give bytes without end.
  if (!S_ISREG(st.st_mode))
    unreadable_ignore_list(file, tscommon::tr("not a regular file"));
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The iterators read the stream buffer directly and set no state on the stream, so what this
  // test finds is a failed open, which sets failbit without eofbit.
  if (!in && !in.eof())
    unreadable_ignore_list(file, std::generic_category().message(errno));
  // This parse serves only the checks; the list is then loaded from the path, not from this
  // document. An empty file already fails here, since pugixml reports a document without a root
  // element as an error.
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
  if (!parsed)
    unreadable_ignore_list(
        file, tscommon::fill_format(tscommon::tr("not XML ({} at byte {})"),
                                    {parsed.description(), std::to_string(parsed.offset)}));
  if (std::string_view(document.document_element().name()) != "ignore_list")
    unreadable_ignore_list(
        file, tscommon::fill_format(tscommon::tr("its root element is <{}>, not <ignore_list>"),
                                    {document.document_element().name()}));
  list.load_from_xml(tscommon::Path(file));
}

void set_scanner_options(core::Options& settings, const core::Scanner& scanner,
                         const Options& options) {
  settings["scan_type"] = static_cast<int>(scanner.scan_type);
  settings["min_match_percentage"] = options.min_match;
  settings["word_weighting"] = options.word_weighting;
  settings["match_similar_words"] = options.match_similar_words;
  settings["mix_file_kind"] = options.mix_file_kind;
  // The option counts in KB, the setting in bytes: 10 becomes 10240.
  settings["size_threshold"] = static_cast<std::int64_t>(options.min_size_kb * 1024);
  tscommon::Value::List tags;
  for (const std::string& tag : options.tags)
    tags.emplace_back(tag);
  settings["scanned_tags"] = std::move(tags);
  settings["match_scaled"] = options.match_scaled;
  if (options.picture_cache)
    settings["picture_cache_path"] = *options.picture_cache;
  settings["ignore_hardlink_matches"] = options.ignore_hardlinks;
  // Turning the cache off wins over a path given for it. With the cache on and no path given, the
  // setting keeps the value it had.
  if (!options.use_digest_cache)
    settings["digest_cache_path"] = std::string();
  else if (options.digest_cache)
    settings["digest_cache_path"] = *options.digest_cache;
}

} // namespace

tscommon::Path default_appdata() {
  fs::path base;
  // A variable that is set but empty counts as unset. With only HOME=/home/user the base is
  // /home/user/.local/share; with neither it is the system's temporary folder. The folder is only
  // named here, not created.
  if (const char* data_home = std::getenv("XDG_DATA_HOME"); data_home && *data_home)
    base = data_home;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = fs::path(home) / ".local" / "share";
  else
    base = fs::temp_directory_path();
  return tscommon::Path((base / "Tarnwick Software" / "Fennikin").string());
}

void configure_scan(core::Fennikin& app, const Options& options, std::ostream& notes) {
  switch (options.mode) {
  case Mode::Standard:
    app.set_app_mode(core::AppMode::Standard);
    break;
  case Mode::Music:
    app.set_app_mode(core::AppMode::Music);
    break;
  case Mode::Picture:
    load_picture_layer();
    app.set_app_mode(core::AppMode::Picture);
    break;
  }
  const core::ModeProfile profile = app.mode();
  // This scanner lives only until the function returns: it tells which types the mode offers and
  // carries the chosen one to set_scanner_options.
  std::unique_ptr<core::Scanner> scanner = profile.make_scanner();
  scanner->scan_type = scan_type_for(options);
  const auto offered = scanner->get_scan_options();
  // Refuses a known name that this mode does not offer, before any setting is written.
  if (std::none_of(offered.begin(), offered.end(), [&](const core::ScanOption& option) {
        return option.scan_type == scanner->scan_type;
      }))
    throw UsageError("--scan-type " + std::string(scan_type_name(options)) +
                     " is not offered in this mode");
  set_scanner_options(app.options(), *scanner, options);
  set_up_exclusions(app.exclude_list(), options);
  set_up_folders(app.directories(), options, notes);
  if (options.ignore_list)
    load_ignore_list(app.ignore_list(), *options.ignore_list);
}

} // namespace cli
