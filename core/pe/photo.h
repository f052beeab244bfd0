#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/files/file.h"
#include "core/grouping/group.h"
#include "core/pe/blocks.h"
#include "core/pe/picture.h"

namespace core::pe {

// The first value of the EXIF "Orientation" field: normally a number from 1 to 8, 0 when the
// file has none; the first character of the text when a malformed file stores it as text.
using Orientation = std::variant<int, std::string>;

// The orientation as a number; absent for a text that is no number.
std::optional<int> orientation_number(const Orientation& orientation);

// Lower-case extensions of the files the Picture mode scans.
inline constexpr std::array<std::string_view, 7> PICTURE_EXTENSIONS{"png", "jpg",  "jpeg", "gif",
                                                                    "bmp", "tiff", "tif"};

// A picture file. It knows the dimensions of its upright picture, its EXIF timestamp and its
// orientation (both read by one EXIF reading, at most once), and makes the blocks of its upright
// picture. Decoding is left to the platform's photo class, which implements the two _plat hooks.
class Photo : public core::File {
public:
  using core::File::File;

  // A regular file, not a symbolic link, with one of PICTURE_EXTENSIONS in any letter case.
  static bool can_handle(const tscommon::Path& path);
  static bool can_handle(const tscommon::Path& path, const EntryStat& stat);

  // Width and height of the upright picture: the stored ones exchanged for orientations 5 to 8.
  // (0, 0) when they cannot be read.
  Dimensions dimensions();
  // "DateTimeOriginal" as stored; empty when the file has none (logged at information level).
  std::string exif_timestamp();
  // 0 when the file has no orientation or its EXIF data cannot be read.
  const Orientation& orientation();
  // The blocks of the upright picture. Throws what the platform's decoding throws (PictureError,
  // std::system_error, std::invalid_argument, std::bad_alloc).
  Blocks get_blocks(int block_count_per_side);

  // Adds "dimensions" (width, height) and "exif_timestamp" to the base fields.
  tscommon::SortValue info_value(std::string_view field) override;
  DisplayInfo get_display_info(const Group& group, bool delta) override;
  std::string class_name() const override { return "Photo"; }

protected:
  void _read_info(std::string_view field) override;
  std::vector<std::string> info_fields() const override;

  // The stored width and height, without decoding; (0, 0) when they cannot be read.
  virtual Dimensions _plat_get_dimensions() = 0;
  // The blocks of the picture turned upright by `orientation`.
  virtual Blocks _plat_get_blocks(int block_count_per_side, const Orientation& orientation) = 0;

private:
  // Reads the EXIF fields once for both the timestamp and the orientation.
  void read_exif();

  std::optional<Dimensions> dimensions_;
  std::optional<std::string> exif_timestamp_;
  std::optional<Orientation> orientation_;
};

// The differences (width, height) of `value` from `ref_value`.
Dimensions get_delta_dimensions(Dimensions value, Dimensions ref_value);

// The delta sort key of the dimensions column: the difference of `file`'s dimensions from
// `ref`'s as (width, height); a file that is no photo counts as (0, 0).
tscommon::SortValue delta_dimensions_value(core::File& file, core::File& ref);

// The photo as block and timestamp matching see it.
PicturePtr as_picture(const std::shared_ptr<Photo>& photo);
// The photo behind a picture made by as_picture; null for any other picture.
std::shared_ptr<Photo> photo_of(const Picture& picture);

} // namespace core::pe
