#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/pe/blocks.h"

namespace core::pe {

// A picture that cannot be read or decoded.
class PictureError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

using Dimensions = std::pair<int, int>;

// What block and timestamp matching need of a scanned picture. The Picture mode's file class
// implements it; matching reads each picture from one thread at a time, never from two at once.
class Picture {
public:
  virtual ~Picture() = default;

  // The full path as text: the picture cache's key. Empty for a picture without a path.
  virtual std::string path_text() const = 0;
  // Whether the picture lies in a reference folder.
  virtual bool is_ref() const = 0;
  // Size in bytes; 0 when unknown.
  virtual std::int64_t size() = 0;
  // Upright width and height, (0, 0) when they cannot be read.
  virtual Dimensions dimensions() = 0;
  // The EXIF "DateTimeOriginal" text as stored; empty when there is none.
  virtual std::string exif_timestamp() = 0;
  // The blocks of the upright picture (getblocks). Throws PictureError, std::system_error or
  // std::invalid_argument when the picture cannot be read or decoded, std::bad_alloc when it
  // does not fit in memory.
  virtual Blocks get_blocks(int block_count_per_side) = 0;
  // Whether the whole contents equal those of `other`, a picture of the same kind; false when
  // either cannot be read.
  virtual bool same_contents(Picture& other) = 0;
};

using PicturePtr = std::shared_ptr<Picture>;

// Two pictures and how alike they are (0 to 100).
struct PictureMatch {
  PicturePtr first;
  PicturePtr second;
  int percentage = 0;
};

} // namespace core::pe
