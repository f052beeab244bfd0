#pragma once

#include <vector>

#include "core/files/file.h"
#include "core/grouping/group.h"
#include "core/scan/scanner.h"
#include "core/selection/folder_walk.h"
#include "core/selection/ignore_list.h"
#include "tscommon/job.h"

namespace core {

// What a scan reads besides the scanner and the folder selection.
struct ScanInputs {
  // The mode's file classes; folder scans use `folderclass` instead.
  std::vector<FileClass> fileclasses;
  FileClass folderclass;
  // May be null.
  const IgnoreList* ignore_list = nullptr;
  // Keeps only the first file of each (device, inode), so hard links to one file never pair.
  bool ignore_hardlink_matches = false;
};

// The scan job of the application and of the command line: collects the files (or, for folder
// scans, the folders) of the selection through `walk` and hands them to the scanner. Runs on the
// job's thread; the walk was made from the selection on its owner's thread. JobCancelled
// propagates. The scanner's discarded_file_count tells what it discarded.
std::vector<GroupPtr> collect_and_scan(Scanner& scanner, FolderWalk& walk, const ScanInputs& inputs,
                                       tscommon::Job& j = tscommon::nulljob());

} // namespace core
