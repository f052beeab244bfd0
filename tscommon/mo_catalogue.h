#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tscommon/path.h"

namespace tscommon {

// A compiled message catalogue that cannot be read: truncated, not a catalogue, or with entries
// that point outside the file, overlap or lack their terminating NUL.
class MoFormatError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The translations of one GNU gettext compiled catalogue (".mo"), in either byte order. Entries
// with a context are looked up by context and text; plural entries answer their singular form.
// Immutable once read, so lookups from several threads at once are safe.
class MoCatalogue {
public:
  // Throws MoFormatError. Every offset is checked before it is read.
  static MoCatalogue parse(std::string_view bytes);
  // The catalogue in `file`; absent when the file is missing, and absent with a warning in the
  // log when it cannot be read or is damaged.
  static std::optional<MoCatalogue> load(const Path& file);

  // The translation of `text` (with `context` when given), or null when there is none.
  const std::string* find(std::string_view text,
                          std::optional<std::string_view> context = std::nullopt) const;
  // The translation of `text`, or `text` itself when there is none.
  std::string translate(std::string_view text,
                        std::optional<std::string_view> context = std::nullopt) const;

  std::size_t size() const { return translations_.size(); }

private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const {
      return std::hash<std::string_view>()(key);
    }
  };

  std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>> translations_;
};

} // namespace tscommon
