/*
 * Reads named settings from a map of loosely typed values and copies them onto a scanner.
 * option_bool() and option_int() silently answer the fallback for a missing or unconvertible
 * value. apply_scanner_options() instead leaves the scanner's setting as it was, and its scalar
 * settings go through converted(), which logs a failed conversion.
 */
#include "core/app/scanner_options.h"

#include <optional>

#include "tscommon/log.h"

namespace core {
namespace {

using Kind = tscommon::Value::Kind;

std::optional<tscommon::Value> converted(const Options& options, std::string_view name, Kind kind) {
  auto it = options.find(name);
  if (it == options.end())
    return std::nullopt;
  // Callers get an absent value both for a missing name and for a failed conversion, but only the
  // latter is logged. The log call passes the length because a string_view need not end in a null
  // character.
  std::optional<tscommon::Value> value = it->second.converted_to(kind);
  if (!value)
    tscommon::log::warning("Option %.*s has a value of the wrong kind; left as it was",
                           static_cast<int>(name.size()), name.data());
  return value;
}

void set_bool(bool& setting, const Options& options, std::string_view name) {
  if (auto value = converted(options, name, Kind::boolean))
    setting = *value->boolean();
}

} // namespace

bool option_bool(const Options& options, std::string_view name, bool fallback) {
  auto it = options.find(name);
  if (it == options.end())
    return fallback;
  auto value = it->second.converted_to(Kind::boolean);
  return value ? *value->boolean() : fallback;
}

std::int64_t option_int(const Options& options, std::string_view name, std::int64_t fallback) {
  auto it = options.find(name);
  if (it == options.end())
    return fallback;
  auto value = it->second.converted_to(Kind::integer);
  return value ? *value->integer() : fallback;
}

void apply_scanner_options(Scanner& scanner, const Options& options) {
  if (auto value = converted(options, "scan_type", Kind::integer))
    scanner.scan_type = static_cast<ScanType>(*value->integer());
  if (auto value = converted(options, "min_match_percentage", Kind::integer))
    scanner.min_match_percentage = static_cast<int>(*value->integer());
  set_bool(scanner.word_weighting, options, "word_weighting");
  set_bool(scanner.match_similar_words, options, "match_similar_words");
  set_bool(scanner.mix_file_kind, options, "mix_file_kind");
  set_bool(scanner.match_scaled, options, "match_scaled");
  if (auto value = converted(options, "size_threshold", Kind::integer))
    scanner.size_threshold = *value->integer();
  if (auto it = options.find("scanned_tags"); it != options.end()) {
    if (const tscommon::Value::List* tags = it->second.list()) {
      // Cleared only once the value is known to be a list, so another kind keeps the scanner's
      // tags. An empty list leaves none, and entries that are not text are skipped.
      scanner.scanned_tags.clear();
      for (const tscommon::Value& tag : *tags) {
        if (const std::string* text = tag.text())
          scanner.scanned_tags.insert(*text);
      }
    }
  }
}

} // namespace core
