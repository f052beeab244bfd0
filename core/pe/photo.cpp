/*
 * Supplies what the Picture mode shows, sorts and matches of a photo. Stored dimensions and blocks
 * come from the platform hooks, while orientation and timestamp come from a single EXIF reading
 * whose results are kept in the object. Dimensions depend on that reading too, because the
 * orientation decides whether the sides are exchanged. An adapter at the end of the chain lets the
 * matching code work on photos as plain pictures and hands the same photos back afterwards.
 */
#include "core/pe/photo.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "core/pe/exif.h"
#include "core/pe/file_compare.h"
#include "core/text/text.h"
#include "tscommon/format.h"
#include "tscommon/log.h"

namespace core::pe {
namespace {

namespace log = tscommon::log;

bool is_picture_extension(std::string_view extension) {
  return std::find(PICTURE_EXTENSIONS.begin(), PICTURE_EXTENSIONS.end(), extension) !=
         PICTURE_EXTENSIONS.end();
}

// The first character of a text, as the bytes of its UTF-8 sequence.
std::string first_character(const std::string& text) {
  if (text.empty())
    return {};
  std::size_t length = 1;
  // Continuation bytes have the form 10xxxxxx, so the two bytes C3 A9 stay together. The size test
  // ends the loop when the text stops inside a sequence.
  while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
    ++length;
  return text.substr(0, length);
}

// Text keeps only its first character, so "6" stays "6" and "10" becomes "1". An empty list, a
// number outside 0 to 65535 or a value of another type gives 0, the same as a missing field.
Orientation orientation_of(const ExifFields& fields) {
  auto it = fields.find("Orientation");
  if (it == fields.end())
    return 0;
  if (const auto* text = std::get_if<std::string>(&it->second))
    return first_character(*text);
  if (const auto* numbers = std::get_if<std::vector<std::int64_t>>(&it->second)) {
    if (!numbers->empty() && (*numbers)[0] >= 0 && (*numbers)[0] <= 0xFFFF)
      return static_cast<int>((*numbers)[0]);
  }
  return 0;
}

// Goes through orientation_number so that an orientation stored as the text "6" exchanges the
// sides just as the number 6 does; text that is no number leaves them alone.
bool exchanges_sides(const Orientation& orientation) {
  const std::optional<int> number = orientation_number(orientation);
  return number && *number >= 5 && *number <= 8;
}

std::string dimensions_text(Dimensions d) {
  return std::to_string(d.first) + " x " + std::to_string(d.second);
}

// Adapts a photo to what block and timestamp matching read of a picture.
class PhotoPicture : public Picture {
public:
  explicit PhotoPicture(std::shared_ptr<Photo> photo) : photo_(std::move(photo)) {}

  std::string path_text() const override { return photo_->path().str(); }
  bool is_ref() const override { return photo_->is_ref; }
  std::int64_t size() override { return photo_->size(); }
  Dimensions dimensions() override { return photo_->dimensions(); }
  std::string exif_timestamp() override { return photo_->exif_timestamp(); }
  Blocks get_blocks(int block_count_per_side) override {
    return photo_->get_blocks(block_count_per_side);
  }
  // Comparing the bytes stops at the first difference and is far cheaper than digesting both.
  bool same_contents(Picture& other) override {
    // A picture that is not backed by a photo has no file to compare here, so it counts as
    // different.
    const auto* photo = dynamic_cast<const PhotoPicture*>(&other);
    return photo && same_file_contents(photo_->path().str(), photo->photo_->path().str());
  }
  const std::shared_ptr<Photo>& photo() const { return photo_; }

private:
  // Shared ownership: the photo lives at least as long as the picture that wraps it.
  std::shared_ptr<Photo> photo_;
};

} // namespace

std::optional<int> orientation_number(const Orientation& orientation) {
  if (const int* number = std::get_if<int>(&orientation))
    return *number;
  const std::string& text = std::get<std::string>(orientation);
  int value = 0;
  // The whole text must be consumed: "6" gives 6, while "6a" and an empty text give no number.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

bool Photo::can_handle(const tscommon::Path& path) {
  std::optional<EntryStat> stat = entry_stat(path);
  return stat && can_handle(path, *stat);
}

bool Photo::can_handle(const tscommon::Path& path, const EntryStat& stat) {
  if (!core::File::can_handle(path, stat))
    return false;
  // Only the part after the last dot counts: "a.png.JPG" is tested as "jpg", and a name without a
  // dot is refused.
  const std::string_view name = path.name();
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && is_picture_extension(to_lower(name.substr(dot + 1)));
}

Dimensions Photo::dimensions() {
  read_field("dimensions", dimensions_.has_value());
  return dimensions_.value_or(Dimensions{0, 0});
}

std::string Photo::exif_timestamp() {
  read_field("exif_timestamp", exif_timestamp_.has_value());
  return exif_timestamp_.value_or(std::string());
}

// Returns a reference into the object. The dereference holds because read_exif sets the
// orientation even when the file cannot be read.
const Orientation& Photo::orientation() {
  if (!orientation_)
    read_exif();
  return *orientation_;
}

Blocks Photo::get_blocks(int block_count_per_side) {
  return _plat_get_blocks(block_count_per_side, orientation());
}

tscommon::SortValue Photo::info_value(std::string_view field) {
  if (field == "dimensions") {
    const Dimensions d = dimensions();
    return std::vector<tscommon::SortValue>{d.first, d.second};
  }
  if (field == "exif_timestamp")
    return exif_timestamp();
  return core::File::info_value(field);
}

// With a match in delta mode, size, time and dimensions become differences from the group's
// reference: 4000 x 3000 against 3000 x 2000 shows "1000 x 1000". Without a match the values stay
// absolute, and the percentage and duplicate count are those of the group. The timestamp formatter
// is told of a delta only when the subtraction really took place.
DisplayInfo Photo::get_display_info(const Group& group, bool delta) {
  std::int64_t size = this->size();
  double mtime = this->mtime();
  Dimensions dimensions = this->dimensions();
  int percentage = 0;
  std::int64_t dupe_count = 0;
  const std::optional<Match> match = group.get_match_of(*this);
  if (match) {
    percentage = match->percentage;
    if (delta) {
      const FilePtr ref = group.ref();
      size -= ref->size();
      mtime -= ref->mtime();
      // A reference of another class has no dimensions: it counts as (0, 0).
      auto* photo_ref = dynamic_cast<Photo*>(ref.get());
      dimensions =
          get_delta_dimensions(dimensions, photo_ref ? photo_ref->dimensions() : Dimensions{0, 0});
    }
  } else {
    percentage = group.percentage();
    dupe_count = static_cast<std::int64_t>(group.dupes().size());
  }
  return {
      {"name", std::string(name())},
      {"folder_path", folder_path().str()},
      {"size", tscommon::format_size(static_cast<double>(size), /*decimal=*/0, /*forcepower=*/1,
                                     /*showdesc=*/false)},
      {"extension", extension()},
      {"dimensions", dimensions_text(dimensions)},
      {"exif_timestamp", exif_timestamp()},
      {"mtime", tscommon::format_timestamp(mtime, delta && match)},
      {"percentage", tscommon::format_perc(percentage)},
      {"dupe_count", tscommon::format_dupe_count(dupe_count)},
  };
}

void Photo::_read_info(std::string_view field) {
  if (field == "dimensions") {
    Dimensions stored = _plat_get_dimensions();
    // Stored 4000 x 3000 with orientation 6 becomes 3000 x 4000. Asking for the orientation may
    // trigger the EXIF reading, which fills the timestamp as well.
    if (exchanges_sides(orientation()))
      std::swap(stored.first, stored.second);
    dimensions_ = stored;
  } else if (field == "exif_timestamp") {
    read_exif();
  } else {
    core::File::_read_info(field);
  }
}

std::vector<std::string> Photo::info_fields() const {
  std::vector<std::string> fields = core::File::info_fields();
  fields.insert(fields.end(), {"dimensions", "exif_timestamp"});
  return fields;
}

void Photo::read_exif() {
  // The orientation doubles as the mark that EXIF was read. It is set after a failed reading too,
  // so an unreadable file is not tried again.
  if (orientation_)
    return;
  ExifFields fields;
  try {
    if (std::optional<ExifFields> found = find_fields(path()))
      fields = std::move(*found);
  } catch (const std::exception&) {
    // A file that cannot be opened or read, or malformed EXIF data: the defaults stand.
  }
  orientation_ = orientation_of(fields);
  auto it = fields.find("DateTimeOriginal");
  // A timestamp stored as anything but text is treated as missing.
  const auto* text = it == fields.end() ? nullptr : std::get_if<std::string>(&it->second);
  if (!text)
    log::info("Couldn't read EXIF of picture: %s", path().str().c_str());
  exif_timestamp_ = text ? *text : std::string();
}

// Plain signed subtraction: a picture smaller than its reference gives negative numbers.
Dimensions get_delta_dimensions(Dimensions value, Dimensions ref_value) {
  return {value.first - ref_value.first, value.second - ref_value.second};
}

tscommon::SortValue delta_dimensions_value(core::File& file, core::File& ref) {
  auto dimensions_of = [](core::File& f) {
    auto* photo = dynamic_cast<Photo*>(&f);
    return photo ? photo->dimensions() : Dimensions{0, 0};
  };
  const Dimensions d = get_delta_dimensions(dimensions_of(file), dimensions_of(ref));
  return std::vector<tscommon::SortValue>{d.first, d.second};
}

// Each call makes a new adapter, so two pictures of one photo are distinct objects; photo_of leads
// both back to the same photo.
PicturePtr as_picture(const std::shared_ptr<Photo>& photo) {
  return std::make_shared<PhotoPicture>(photo);
}

std::shared_ptr<Photo> photo_of(const Picture& picture) {
  const auto* adapted = dynamic_cast<const PhotoPicture*>(&picture);
  return adapted ? adapted->photo() : nullptr;
}

} // namespace core::pe
