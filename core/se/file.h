#pragma once

#include <memory>

#include "core/files/file.h"
#include "core/grouping/group.h"

// What the Standard mode adds to files and folders: the display record of the result table and
// the details panel.
namespace core::se {

// The Standard display record of `file` within `group`. With `delta`, a duplicate shows its size
// and time as differences from the reference.
DisplayInfo get_display_info(core::File& file, const Group& group, bool delta);

class File : public core::File {
public:
  using core::File::File;
  DisplayInfo get_display_info(const Group& group, bool delta) override;
};

class Folder : public core::Folder {
public:
  using core::Folder::Folder;
  DisplayInfo get_display_info(const Group& group, bool delta) override;

protected:
  std::shared_ptr<core::Folder> make_subfolder(tscommon::Path path) const override;
};

FileClass file_class();   // core::se::File
FileClass folder_class(); // core::se::Folder

} // namespace core::se
