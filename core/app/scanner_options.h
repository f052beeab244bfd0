#pragma once

#include <functional>
#include <map>
#include <string>

#include "core/scan/scanner.h"
#include "tscommon/value.h"

namespace core {

// The coordinator's options: what the front-end set from the preferences, by name.
using Options = std::map<std::string, tscommon::Value, std::less<>>;

// Gives the scanner every option that is one of its settings (scan_type, min_match_percentage,
// word_weighting, match_similar_words, mix_file_kind, size_threshold, scanned_tags, match_scaled);
// other options are not the scanner's. A value of the wrong kind leaves the setting as it was.
void apply_scanner_options(Scanner& scanner, const Options& options);

// The option's value as a boolean, whole number or text; `fallback` when it is missing or of a
// kind that does not convert.
bool option_bool(const Options& options, std::string_view name, bool fallback);
std::int64_t option_int(const Options& options, std::string_view name, std::int64_t fallback);

} // namespace core
