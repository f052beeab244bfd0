#pragma once

// core/pe: what the Picture mode adds: the EXIF reader, the block routines, the picture cache and
// block matching.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "tscommon/path.h"

namespace core::pe {

// A RATIONAL or SRATIONAL value.
struct Fraction {
  std::int64_t numerator = 0;
  std::int64_t denominator = 0;

  // "numerator/denominator".
  std::string str() const;
  friend bool operator==(const Fraction&, const Fraction&) = default;
};

// ASCII fields are text (Latin-1 turned into UTF-8, without the terminating NUL); RATIONAL and
// SRATIONAL fields are fractions; every other type is a sequence of whole numbers (UNDEFINED gives
// one per byte).
using ExifValue = std::variant<std::string, std::vector<std::int64_t>, std::vector<Fraction>>;
// Keyed by the tag's name (exif_tag_name).
using ExifFields = std::map<std::string, ExifValue>;

// The file holds no EXIF data ("Not an Exif file"), or data malformed beyond what the reader
// tolerates.
class ExifError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The largest element count accepted in one directory entry; a larger one empties its directory.
inline constexpr std::uint32_t MAX_COUNT = 65535;

// The EXIF fields of a JPEG file given as its bytes (its first bytes suffice when the EXIF segment
// lies within them): the primary image directory, the EXIF sub-directory, its interoperability
// directory and the GPS directory, the first occurrence of a tag winning. Reads past the end of
// the data count as absent bytes rather than errors. Throws ExifError.
ExifFields get_fields(std::span<const unsigned char> file);
// The same for an open file, read from its start whatever its position (which stays unchanged).
// Throws ExifError, or std::system_error when reading fails.
ExifFields get_fields(int fd);
// Opens the file; std::system_error when it cannot.
ExifFields get_fields(const tscommon::Path& path);
// get_fields, absent instead of the ExifError "Not an Exif file" for the many files without EXIF
// data; the other failures still throw.
std::optional<ExifFields> find_fields(int fd);
std::optional<ExifFields> find_fields(const tscommon::Path& path);

} // namespace core::pe
