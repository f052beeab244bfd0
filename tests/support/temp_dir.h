#pragma once

#include <string>
#include <string_view>

#include "tscommon/path.h"

namespace testing_support {

// A unique temporary folder, removed with everything in it when the object goes.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const tscommon::Path& path() const { return path_; }
  // `relative` joined to the folder.
  tscommon::Path operator/(std::string_view relative) const {
    return path_ / tscommon::Path(relative);
  }

  // Creates the file (and its parent folders) with `bytes`; a non-negative `mtime` sets its time.
  tscommon::Path create_file(std::string_view relative, std::string_view bytes = {},
                             double mtime = -1) const;
  tscommon::Path create_folder(std::string_view relative) const;

private:
  tscommon::Path path_;
};

std::string read_file(const tscommon::Path& path);

} // namespace testing_support
