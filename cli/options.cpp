/*
 * Turns the argument list into an Options value and refuses what it can judge from the text alone.
 * parse_options builds two tables from option names to small setters, one for bare flags and one
 * for options with a value, then walks the arguments once from left to right and calls the setter
 * found for each. An option given twice runs its setter twice: single values keep the last one,
 * the repeatable lists grow. The first bad argument ends the pass with UsageError, so later
 * mistakes are not reported with it.
 */
#include "cli/options.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "cli/act.h"
#include "core/scan/scanner.h"
#include "tscommon/util.h"

namespace cli {

// The defaults, ranges and accepted names quoted here are plain text. They have to be kept in step
// by hand with the initial values in Options and the tables in parse_options.
const char* const HELP_TEXT = R"(Usage: fennikin-cli [OPTIONS] FOLDER...

Finds duplicate files in the given folders and prints the groups it found.

Options:
  --mode standard|music|picture   application mode (default: standard)
  --scan-type TYPE                filename, contents, folders, fields, fields-no-order, tags or exif;
                                  the mode must offer it (default: standard contents, music tags,
                                  picture contents)
  --min-match N                   minimum match percentage, 1 to 100 (default: 95)
  --word-weighting                longer words weigh more (default)
  --no-word-weighting             every word weighs the same
  --match-similar-words           similar words count as equal
  --no-mix-file-kind              pair only files of the same extension
  --min-size-kb N                 leave out files smaller than N KB; 0: no threshold (default: 10)
  --tags LIST                     comma-separated subset of track,artist,album,title,genre,year
                                  (default: artist,album,title)
  --match-scaled                  pictures of different dimensions may match
  --ignore-hardlinks              keep only the first file of each inode
  --reference DIR                 DIR becomes a root in the Reference state (repeatable)
  --exclude DIR                   DIR, inside a root, gets the Excluded state (repeatable)
  --exclude-regex RE              add and enable an exclusion expression (repeatable)
  --no-default-excludes           start from an empty exclusion list
  --hidden                        scan hidden files and folders too (names beginning with a dot)
  --ignore-list FILE              pairs to leave out, in the ignore_list.xml format
  --picture-cache FILE            the picture cache
  --digest-cache FILE             the digest cache of contents and folder scans (default:
                                  digests.db in the data folder)
  --no-digest-cache               read every digest again and keep none
  --format text|json|csv|fennikin output format (default: text); fennikin writes a results file
                                  that the desktop application opens, nothing marked
  --output FILE                   where to write (default: standard output)
  --quiet                         no progress on standard error
  --act trash|delete|hardlink|symlink|clone
                                  after the scan, act on every duplicate (never a reference):
                                  links replace files of equal bytes only; clone shares blocks
                                  where the file system can
  --dry-run                       with --act: print what would be done, change nothing
  --yes                           with --act: proceed without asking (needed off a terminal)
  --verbose                       list on standard error the folders left out and what could not
                                  be read
  --help                          show this help
  --version                       show the version

Exit status: 0 done, 1 run-time error or a file --act failed on, 2 usage error, 130 cancelled.
)";

namespace {

int parse_int(const std::string& option, const std::string& text) {
  const std::optional<std::int64_t> value = tscommon::parse_whole_number(text);
  // The range is checked on the 64-bit value, before the cast: 3000000000 parses but does not fit
  // an int, and gets the same message as text that does not parse.
  if (!value || *value < INT32_MIN || *value > INT32_MAX)
    throw UsageError(option + " needs a whole number, not '" + text + "'");
  return static_cast<int>(*value);
}

// Keeps empty parts, so the caller sees every mistake in the list: "a,,b" gives "a", "" and "b",
// and an empty text gives one empty part.
std::vector<std::string> split_commas(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    // For the last part comma is npos and the count comes out huge; substr cuts it at the end of
    // the text. With "a,b" the first turn takes one character from 0, the second takes the rest
    // from 2. After a trailing comma start equals the size, which substr still accepts, giving "".
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos)
      return parts;
    start = comma + 1;
  }
}

// Looks a word up among the allowed ones. Enum cannot be deduced from a braced list, so callers
// name it. The error lists the choices in the map's order, which is alphabetical: "music, picture,
// standard" for --mode.
template <class Enum>
Enum choose(const std::string& option, const std::string& value,
            const std::map<std::string, Enum>& choices) {
  auto it = choices.find(value);
  if (it != choices.end())
    return it->second;
  std::string known;
  for (const auto& [name, _] : choices)
    known += (known.empty() ? "" : ", ") + name;
  throw UsageError(option + ": unknown value '" + value + "' (choose from " + known + ")");
}

} // namespace

// The setters capture o by reference, so both tables are only usable within this call. A setter
// may store a value before it checks it, because a throw discards the whole of o.
Options parse_options(const std::vector<std::string>& args) {
  Options o;
  using Flag = std::function<void()>;
  using Valued = std::function<void(const std::string&)>;
  // A flag and its opposite write the same field, so of --word-weighting and --no-word-weighting
  // the later one counts.
  const std::map<std::string, Flag> flags{
      {"--word-weighting", [&] { o.word_weighting = true; }},
      {"--no-word-weighting", [&] { o.word_weighting = false; }},
      {"--match-similar-words", [&] { o.match_similar_words = true; }},
      {"--no-mix-file-kind", [&] { o.mix_file_kind = false; }},
      {"--match-scaled", [&] { o.match_scaled = true; }},
      {"--ignore-hardlinks", [&] { o.ignore_hardlinks = true; }},
      {"--no-default-excludes", [&] { o.default_excludes = false; }},
      {"--no-digest-cache", [&] { o.use_digest_cache = false; }},
      {"--hidden", [&] { o.hidden = true; }},
      {"--quiet", [&] { o.quiet = true; }},
      {"--verbose", [&] { o.verbose = true; }},
      {"--dry-run", [&] { o.dry_run = true; }},
      {"--yes", [&] { o.yes = true; }},
      {"--help", [&] { o.help = true; }},
      {"--version", [&] { o.version = true; }},
  };
  // Numbers, tags, modes, formats and actions are checked in their setters. The scan type, the
  // paths and the regular expressions are stored as typed, so whoever uses the Options must still
  // validate them.
  const std::map<std::string, Valued> valued{
      {"--mode",
       [&](const std::string& v) {
         o.mode = choose<Mode>(
             "--mode", v,
             {{"standard", Mode::Standard}, {"music", Mode::Music}, {"picture", Mode::Picture}});
       }},
      {"--scan-type", [&](const std::string& v) { o.scan_type = v; }},
      {"--min-match",
       [&](const std::string& v) {
         o.min_match = parse_int("--min-match", v);
         if (o.min_match < 1 || o.min_match > 100)
           throw UsageError("--min-match must be between 1 and 100, not " + v);
       }},
      {"--min-size-kb",
       [&](const std::string& v) {
         o.min_size_kb = parse_int("--min-size-kb", v);
         if (o.min_size_kb < 0)
           throw UsageError("--min-size-kb cannot be negative");
       }},
      {"--tags",
       [&](const std::string& v) {
         // Replaces the default list instead of adding to it: "--tags year" leaves year alone.
         o.tags = split_commas(v);
         for (const auto& tag : o.tags) {
           // The names in the message below are a literal. A change to SCANNABLE_TAGS has to be
           // repeated there and in HELP_TEXT.
           bool known = false;
           for (auto name : core::SCANNABLE_TAGS)
             known = known || name == tag;
           if (!known)
             throw UsageError("--tags: unknown tag '" + tag +
                              "' (choose from track, artist, album, title, genre, year)");
         }
       }},
      {"--reference", [&](const std::string& v) { o.references.push_back(v); }},
      {"--exclude", [&](const std::string& v) { o.excludes.push_back(v); }},
      {"--exclude-regex", [&](const std::string& v) { o.exclude_regexes.push_back(v); }},
      {"--ignore-list", [&](const std::string& v) { o.ignore_list = v; }},
      {"--picture-cache", [&](const std::string& v) { o.picture_cache = v; }},
      {"--digest-cache", [&](const std::string& v) { o.digest_cache = v; }},
      {"--format",
       [&](const std::string& v) {
         o.format = choose<OutputFormat>("--format", v,
                                         {{"text", OutputFormat::Text},
                                          {"json", OutputFormat::Json},
                                          {"csv", OutputFormat::Csv},
                                          {"fennikin", OutputFormat::Fennikin}});
       }},
      {"--output", [&](const std::string& v) { o.output = v; }},
      {"--act",
       [&](const std::string& v) {
         // The message repeats by hand the names that is_act_action accepts; a new action needs
         // both.
         if (!is_act_action(v))
           throw UsageError("--act: unknown value '" + v +
                            "' (choose from clone, delete, hardlink, symlink, trash)");
         o.act = v;
       }},
  };

  bool only_folders = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument are too short to be options and count as folders. After
    // "--" everything does, which is how a folder whose name begins with a dash can be given.
    if (only_folders || arg.size() < 2 || !arg.starts_with("-")) {
      o.folders.push_back(arg);
      continue;
    }
    // Only the first "--" is swallowed; a second one meets only_folders above and becomes a folder
    // name.
    if (arg == "--") {
      only_folders = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> value;
    // Splits at the first "=", so "--output=a=b" gives the name "--output" and the value "a=b".
    // "--output=" gives an empty value, which differs from a missing one: the next argument is not
    // taken. An argument with a single dash is left whole and shows up whole in the unknown option
    // message.
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    if (auto flag = flags.find(name); flag != flags.end()) {
      // Catches "--quiet=1", which would otherwise look as if the value had been understood.
      if (value)
        throw UsageError(name + " takes no value");
      flag->second();
      continue;
    }
    auto option = valued.find(name);
    if (option == valued.end())
      throw UsageError("unknown option '" + name + "'");
    if (!value) {
      if (i + 1 >= args.size())
        throw UsageError(name + " needs a value");
      // The next argument is taken whatever it looks like, even "--" or another option's name, and
      // the increment keeps the loop from reading it again.
      value = args[++i];
    }
    option->second(*value);
  }
  // Asking for help or the version needs no folder, but the test comes after the loop, so a
  // malformed argument still wins over --help. Only plain arguments count here, not those of
  // --reference.
  if (!o.help && !o.version && o.folders.empty())
    throw UsageError("no folder to scan");
  return o;
}

} // namespace cli
