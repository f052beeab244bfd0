#include "cli/scan_setup.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string_view>

#include "core/me/music_file.h"
#include "core/me/scanner_me.h"
#include "core/pe/scanner_pe.h"
#include "core/se/file.h"
#include "core/se/scanner_se.h"
#include "qtpe/file.h"
#include "qtpe/qt_messages.h"
#include "tscommon/regex.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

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

std::unique_ptr<core::Scanner> make_scanner(Mode mode) {
  switch (mode) {
  case Mode::Standard:
    return std::make_unique<core::se::ScannerSE>();
  case Mode::Music:
    return std::make_unique<core::me::ScannerME>();
  case Mode::Picture:
    qtpe::route_qt_messages_to_log();
    return std::make_unique<core::pe::ScannerPE>();
  }
  return nullptr;
}

// The file classes the walk makes files of: audio files alone in Music mode, pictures alone in
// Picture mode.
std::vector<core::FileClass> file_classes(Mode mode) {
  if (mode == Mode::Music)
    return {core::me::file_class()};
  if (mode == Mode::Picture)
    return {qtpe::file_class()};
  return {core::se::file_class()};
}

// The folder as an absolute path; UsageError when it is missing or not a folder.
tscommon::Path existing_folder(const std::string& text) {
  std::error_code error;
  fs::path path = fs::absolute(fs::path(text), error).lexically_normal();
  if (error || !fs::exists(path, error))
    throw UsageError("'" + text + "' does not exist");
  if (!fs::is_directory(path, error))
    throw UsageError("'" + text + "' is not a folder");
  return tscommon::Path(path.string());
}

tscommon::Path default_picture_cache() {
  fs::path base;
  if (const char* data_home = std::getenv("XDG_DATA_HOME"); data_home && *data_home)
    base = data_home;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = fs::path(home) / ".local" / "share";
  else
    base = fs::temp_directory_path();
  return tscommon::Path((base / "Tarnwick Software" / "Fennikin" / "cached_pictures.db").string());
}

void set_up_exclusions(core::ExcludeList& list, const Options& options) {
  if (options.default_excludes)
    list.restore_defaults();
  for (const auto& regex : options.exclude_regexes) {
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

void set_up_folders(ScanSetup& setup, const Options& options, std::ostream& notes) {
  auto& directories = setup.directories;
  for (const auto& text : options.folders) {
    tscommon::Path folder = existing_folder(text);
    try {
      directories.add_path(folder);
    } catch (const core::AlreadyThereError&) {
      notes << "fennikin-cli: '" << text << "' is already in the list; skipped\n";
    }
  }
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

void load_ignore_list(core::IgnoreList& list, const std::string& file) {
  if (!std::ifstream(file))
    throw std::runtime_error("cannot read the ignore list '" + file + "'");
  list.load_from_xml(tscommon::Path(file));
}

} // namespace

std::unique_ptr<ScanSetup> prepare_scan(const Options& options, std::ostream& notes) {
  auto setup = std::make_unique<ScanSetup>();
  setup->scanner = make_scanner(options.mode);
  core::Scanner& scanner = *setup->scanner;
  scanner.scan_type = scan_type_for(options);
  bool offered = false;
  for (const auto& option : scanner.get_scan_options())
    offered = offered || option.scan_type == scanner.scan_type;
  if (!offered)
    throw UsageError("--scan-type " + std::string(scan_type_name(options)) +
                     " is not offered in this mode");
  scanner.min_match_percentage = options.min_match;
  scanner.word_weighting = options.word_weighting;
  scanner.match_similar_words = options.match_similar_words;
  scanner.mix_file_kind = options.mix_file_kind;
  scanner.size_threshold = options.min_size_kb * 1024;
  scanner.scanned_tags = {options.tags.begin(), options.tags.end()};
  scanner.match_scaled = options.match_scaled;
  scanner.cache_path =
      options.picture_cache ? tscommon::Path(*options.picture_cache) : default_picture_cache();

  set_up_exclusions(setup->exclude_list, options);
  set_up_folders(*setup, options, notes);
  if (options.ignore_list)
    load_ignore_list(setup->ignore_list, *options.ignore_list);

  setup->inputs.fileclasses = file_classes(options.mode);
  setup->inputs.folderclass = core::se::folder_class();
  setup->inputs.ignore_list = &setup->ignore_list;
  setup->inputs.ignore_hardlink_matches = options.ignore_hardlinks;
  return setup;
}

} // namespace cli
