/*
 * Turns a numeric EXIF tag into the name under which its value is filed. The names sit in a
 * constant table ordered by number, which the lookup searches by halves; checks at compile time
 * guard that order and the table's size. A number that the table lacks still gets a name, made
 * from its hexadecimal digits, so the lookup has no failure result for callers to handle.
 */
#include "core/pe/exif_tags.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace core::pe {
namespace {

using TagName = std::pair<std::uint16_t, const char*>;

// The TIFF 6.0 and EXIF 2.2 tags, sorted by number for a binary search.
constexpr std::array TAGS = {
    TagName{256, "ImageWidth"},
    TagName{257, "ImageLength"},
    TagName{258, "BitsPerSample"},
    TagName{259, "Compression"},
    TagName{262, "PhotometricInterpretation"},
    TagName{266, "FillOrder"},
    TagName{269, "DocumentName"},
    TagName{270, "ImageDescription"},
    TagName{271, "Make"},
    TagName{272, "Model"},
    TagName{273, "StripOffsets"},
    TagName{274, "Orientation"},
    TagName{277, "SamplesPerPixel"},
    TagName{278, "RowsPerStrip"},
    TagName{279, "StripByteCounts"},
    TagName{282, "XResolution"},
    TagName{283, "YResolution"},
    TagName{284, "PlanarConfiguration"},
    TagName{296, "ResolutionUnit"},
    TagName{301, "TransferFunction"},
    TagName{305, "Software"},
    TagName{306, "DateTime"},
    TagName{315, "Artist"},
    TagName{318, "WhitePoint"},
    TagName{319, "PrimaryChromaticities"},
    TagName{342, "TransferRange"},
    TagName{512, "JPEGProc"},
    TagName{513, "JPEGInterchangeFormat"},
    TagName{514, "JPEGInterchangeFormatLength"},
    TagName{529, "YCbCrCoefficients"},
    TagName{530, "YCbCrSubSampling"},
    TagName{531, "YCbCrPositioning"},
    TagName{532, "ReferenceBlackWhite"},
    TagName{33423, "BatteryLevel"},
    TagName{33432, "Copyright"},
    TagName{33434, "ExposureTime"},
    TagName{33437, "FNumber"},
    TagName{33723, "IPTC/NAA"},
    TagName{34665, "ExifIFDPointer"},
    TagName{34675, "InterColorProfile"},
    TagName{34850, "ExposureProgram"},
    TagName{34852, "SpectralSensitivity"},
    TagName{34853, "GPSInfoIFDPointer"},
    TagName{34855, "ISOSpeedRatings"},
    TagName{34856, "OECF"},
    TagName{36864, "ExifVersion"},
    TagName{36867, "DateTimeOriginal"},
    TagName{36868, "DateTimeDigitized"},
    TagName{37121, "ComponentsConfiguration"},
    TagName{37122, "CompressedBitsPerPixel"},
    TagName{37377, "ShutterSpeedValue"},
    TagName{37378, "ApertureValue"},
    TagName{37379, "BrightnessValue"},
    TagName{37380, "ExposureBiasValue"},
    TagName{37381, "MaxApertureValue"},
    TagName{37382, "SubjectDistance"},
    TagName{37383, "MeteringMode"},
    TagName{37384, "LightSource"},
    TagName{37385, "Flash"},
    TagName{37386, "FocalLength"},
    TagName{37396, "SubjectArea"},
    TagName{37500, "MakerNote"},
    TagName{37510, "UserComment"},
    TagName{37520, "SubSecTime"},
    TagName{37521, "SubSecTimeOriginal"},
    TagName{37522, "SubSecTimeDigitized"},
    TagName{40960, "FlashPixVersion"},
    TagName{40961, "ColorSpace"},
    TagName{40962, "PixelXDimension"},
    TagName{40963, "PixelYDimension"},
    TagName{40964, "RelatedSoundFile"},
    TagName{40965, "InteroperabilityIFDPointer"},
    TagName{41483, "FlashEnergy"},
    TagName{41484, "SpatialFrequencyResponse"},
    TagName{41486, "FocalPlaneXResolution"},
    TagName{41487, "FocalPlaneYResolution"},
    TagName{41488, "FocalPlaneResolutionUnit"},
    TagName{41492, "SubjectLocation"},
    TagName{41493, "ExposureIndex"},
    TagName{41495, "SensingMethod"},
    TagName{41728, "FileSource"},
    TagName{41729, "SceneType"},
    TagName{41730, "CFAPattern"},
    TagName{41985, "CustomRendered"},
    TagName{41986, "ExposureMode"},
    TagName{41987, "WhiteBalance"},
    TagName{41988, "DigitalZoomRatio"},
    TagName{41989, "FocalLengthIn35mmFilm"},
    TagName{41990, "SceneCaptureType"},
    TagName{41991, "GainControl"},
    TagName{41992, "Contrast"},
    TagName{41993, "Saturation"},
    TagName{41994, "Sharpness"},
    TagName{41995, "DeviceSettingDescription"},
    TagName{41996, "SubjectDistanceRange"},
    TagName{42016, "ImageUniqueID"},
};
// The array takes its size from the list above, so a row dropped or added by accident would
// otherwise compile unnoticed; change this number together with the table.
static_assert(TAGS.size() == 96);
// The binary search relies on this order: a row out of place could make its own tag, or others,
// impossible to find. Only the numbers are compared. Equal neighbours would pass this check, and
// the search would then find just the first of them.
static_assert(std::is_sorted(TAGS.begin(), TAGS.end(),
                             [](const TagName& a, const TagName& b) { return a.first < b.first; }));

} // namespace

// The number alone decides; the directory it was read from plays no part. FieldReader uses the
// result as the key of its fields and keeps the first value for a key, so two table rows sharing a
// name would hide one another's values.
std::string exif_tag_name(std::uint16_t tag) {
  // Finds the first row whose number is not below `tag`, which is the tag's own row or the place
  // where it would stand.
  auto it = std::lower_bound(TAGS.begin(), TAGS.end(), tag,
                             [](const TagName& entry, std::uint16_t t) { return entry.first < t; });
  // The end must be ruled out before the row is read: 42017 lies past the last row. A number in a
  // gap stops at its neighbour, as 260 does at 262, so the equality test is needed too.
  if (it != TAGS.end() && it->first == tag)
    return it->second;
  // Six characters and the terminating NUL need 7 bytes, and a 16-bit tag never has more than four
  // hexadecimal digits.
  char hex[8];
  // Zero padding keeps these names at one width: 260 becomes "0x0104" and 42017 becomes "0xA421".
  std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(tag));
  return hex;
}

} // namespace core::pe
