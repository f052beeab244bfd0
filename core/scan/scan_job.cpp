#include "core/scan/scan_job.h"

#include <sys/stat.h>
#include <unordered_set>

#include "tscommon/log.h"

namespace core {
namespace {

// The inode number alone decides, not the device: that is how hard links are told apart here.
std::vector<FilePtr> first_of_each_inode(std::vector<FilePtr> files) {
  std::unordered_set<ino_t> seen;
  std::vector<FilePtr> kept;
  kept.reserve(files.size());
  for (auto& file : files) {
    struct stat st;
    if (::stat(file->path().str().c_str(), &st) != 0)
      continue;
    if (seen.insert(st.st_ino).second)
      kept.push_back(std::move(file));
  }
  return kept;
}

} // namespace

std::vector<GroupPtr> collect_and_scan(Scanner& scanner, Directories& directories,
                                       const ScanInputs& inputs, tscommon::Job& j) {
  j.set_progress(0, "Collecting files to scan");
  std::vector<FilePtr> files;
  auto collect = [&files](FilePtr file) {
    files.push_back(std::move(file));
    return true;
  };
  if (scanner.scan_type == ScanType::Folders)
    directories.get_folders(collect, inputs.folderclass, j);
  else
    directories.get_files(collect, inputs.fileclasses, j);
  if (inputs.ignore_hardlink_matches)
    files = first_of_each_inode(std::move(files));
  tscommon::log::info("Scanning %zu files", files.size());
  return scanner.get_dupe_groups(files, inputs.ignore_list, j);
}

} // namespace core
