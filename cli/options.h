#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli {

// A mistake in the command line: reported with a pointer to --help, exit status 2.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class Mode { Standard, Music, Picture };
enum class OutputFormat { Text, Json, Csv, Fennikin };

// The command line as given, before it is checked against the file system and the modes.
struct Options {
  Mode mode = Mode::Standard;
  // As typed; absent means the mode's default.
  std::optional<std::string> scan_type;
  int min_match = 95;
  bool word_weighting = true;
  bool match_similar_words = false;
  bool mix_file_kind = true;
  long long min_size_kb = 10;
  std::vector<std::string> tags{"artist", "album", "title"};
  bool match_scaled = false;
  bool ignore_hardlinks = false;
  std::vector<std::string> folders;
  std::vector<std::string> references;
  std::vector<std::string> excludes;
  std::vector<std::string> exclude_regexes;
  bool default_excludes = true;
  bool hidden = false;
  std::optional<std::string> ignore_list;
  std::optional<std::string> picture_cache;
  // Contents and folder scans: where digests of unchanged files are kept between scans.
  std::optional<std::string> digest_cache;
  bool use_digest_cache = true;
  OutputFormat format = OutputFormat::Text;
  std::optional<std::string> output;
  bool quiet = false;
  // --act: what to do to every duplicate found, after the scan.
  std::optional<std::string> act;
  bool dry_run = false;
  bool yes = false;
  bool verbose = false;
  bool help = false;
  bool version = false;
};

// Throws UsageError for unknown options, missing or malformed values and values out of range.
Options parse_options(const std::vector<std::string>& args);

extern const char* const HELP_TEXT;

} // namespace cli
