/*
 * Gathers the files or folders of a selection, reduces hard links to one entry when asked, and
 * passes the list to the scanner for grouping. The scanner's scan type and cache path must be set
 * beforehand, as they decide what is walked and whether a digest cache is loaded.
 */
#include "core/scan/scan_job.h"

#include <sys/stat.h>
#include <unordered_set>

#include "tscommon/log.h"
#include "tscommon/translation.h"

namespace core {
namespace {

// A file is its device and inode: an inode number alone repeats across file systems.
std::vector<FilePtr> first_of_each_inode(std::vector<FilePtr> files) {
  struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
  };
  struct IdentityHash {
    std::size_t operator()(const Identity& id) const noexcept {
      return std::hash<dev_t>{}(id.device) * 31 + std::hash<ino_t>{}(id.inode);
    }
  };
  std::unordered_set<Identity, IdentityHash> seen;
  std::vector<FilePtr> kept;
  kept.reserve(files.size());
  for (auto& file : files) {
    struct stat st;
    // Without a device and inode the file cannot be told from the others, so it leaves the list.
    if (::stat(file->path().str().c_str(), &st) != 0)
      continue;
    // The first listing wins: of a, its hard link b, and c, the list keeps a and c in that order.
    if (seen.insert({st.st_dev, st.st_ino}).second)
      kept.push_back(std::move(file));
  }
  return kept;
}

} // namespace

std::vector<GroupPtr> collect_and_scan(Scanner& scanner, FolderWalk& walk, const ScanInputs& inputs,
                                       tscommon::Job& j) {
  j.set_progress(0, tscommon::tr("Collecting files to scan"));
  // Comes before the walk so that a contents scan loads its digests on another thread meanwhile;
  // get_dupe_groups picks up the result.
  scanner.open_cache_ahead();
  std::vector<FilePtr> files;
  auto collect = [&files](FilePtr file) {
    files.push_back(std::move(file));
    return true;
  };
  if (scanner.scan_type == ScanType::Folders)
    walk.get_folders(collect, inputs.folderclass, j);
  else
    walk.get_files(collect, inputs.fileclasses, j);
  if (inputs.ignore_hardlink_matches)
    files = first_of_each_inode(std::move(files));
  tscommon::log::info("Scanning %zu files", files.size());
  return scanner.get_dupe_groups(files, inputs.ignore_list, j);
}

} // namespace core
