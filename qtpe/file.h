#pragma once

#include "core/files/file.h"
#include "core/pe/photo.h"

#include <QByteArray>
#include <QSize>

// The Qt picture layer: photos read and decoded by Qt's image readers (QtGui only).
namespace qtpe {

// Decoding refuses pictures that would need more memory than this (a file claiming
// 100,000 × 100,000 pixels is refused before anything is allocated): 256 megapixels in 32 bits.
inline constexpr int ALLOCATION_LIMIT_MB = 1024;

// A photo read with QImageReader. Pictures are decoded as they are stored and turned upright
// once, by our own EXIF reading of their orientation (Qt's own turning stays off).
class File : public core::pe::Photo {
public:
  using core::pe::Photo::Photo;
  std::string class_name() const override { return "File"; }

protected:
  // The stored size without decoding: a JPEG's from its frame header where that is plain, any
  // other's from the reader; (0, 0) with the warning "Could not read image '%s'" when the file
  // cannot be opened, (0, 0) when the reader knows no size.
  core::pe::Dimensions _plat_get_dimensions() override;
  // Throws std::system_error when the file cannot be opened, core::pe::PictureError when it
  // cannot be decoded, std::bad_alloc when its pixels do not fit in memory.
  core::pe::Blocks _plat_get_blocks(int block_count_per_side,
                                    const core::pe::Orientation& orientation) override;
};

// The size at which a picture of `stored` size is decoded for its blocks: JPEG decoders scale
// down by 2, 4 or 8 almost for free, and the blocks average so many pixels that they barely
// change. An invalid size means the stored size.
QSize block_decoding_size(const QSize& stored, const QByteArray& format);

core::FileClass file_class(); // qtpe::File

} // namespace qtpe
