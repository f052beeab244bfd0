/*
 * Builds the Standard display record as formatted strings and creates the files and folders that
 * produce it. Both get_display_info overrides forward to one free function, so files and folders
 * show the same fields. The two factories pair a can_handle test with a creator of this
 * namespace's type.
 */
#include "core/se/file.h"

#include "tscommon/format.h"

namespace core::se {

DisplayInfo get_display_info(core::File& file, const Group& group, bool delta) {
  std::int64_t size = file.size();
  double mtime = file.mtime();
  int percentage = 0;
  std::int64_t dupe_count = 0;
  // A file without a match here is shown as the reference, with the group's percentage and
  // duplicate count.
  const std::optional<Match> match = group.get_match_of(file);
  if (match) {
    percentage = match->percentage;
    if (delta) {
      const FilePtr ref = group.ref();
      // A 3000-byte duplicate of a 5000-byte reference gives -2000.
      size -= ref->size();
      mtime -= ref->mtime();
    }
  } else {
    percentage = group.percentage();
    dupe_count = static_cast<std::int64_t>(group.dupes().size());
  }
  return {
      {"name", std::string(file.name())},
      {"folder_path", file.folder_path().str()},
      {"size", tscommon::format_size(static_cast<double>(size), /*decimal=*/0, /*forcepower=*/1,
                                     /*showdesc=*/false)},
      {"extension", file.extension()},
      {"mtime", tscommon::format_timestamp(mtime, delta && match)},
      {"percentage", tscommon::format_perc(percentage)},
      {"words", file.words ? tscommon::format_words(*file.words) : std::string()},
      {"dupe_count", tscommon::format_dupe_count(dupe_count)},
  };
}

DisplayInfo File::get_display_info(const Group& group, bool delta) {
  // The se:: is needed: unqualified, the name would find this member, not the free function.
  return se::get_display_info(*this, group, delta);
}

DisplayInfo Folder::get_display_info(const Group& group, bool delta) {
  return se::get_display_info(*this, group, delta);
}

// Subfolders must be of this Folder type to give the Standard record too.
std::shared_ptr<core::Folder> Folder::make_subfolder(tscommon::Path path) const {
  return std::make_shared<Folder>(std::move(path));
}

FileClass file_class() {
  return {"File", &core::File::can_handle, [](tscommon::Path path) -> std::shared_ptr<core::File> {
            return std::make_shared<File>(std::move(path));
          }};
}

FileClass folder_class() {
  return {"Folder", &core::Folder::can_handle,
          [](tscommon::Path path) -> std::shared_ptr<core::File> {
            return std::make_shared<Folder>(std::move(path));
          }};
}

} // namespace core::se
