#pragma once

#include <vector>

#include "core/files/file.h"
#include "core/grouping/group.h"
#include "core/scan/scanner.h"
#include "core/selection/directories.h"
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
  // Keeps only the first file of each inode number, so hard links to one file never pair.
  bool ignore_hardlink_matches = false;
};

// The scan job of the application and of the command line: collects the files (or, for folder
// scans, the folders) of the selection and hands them to the scanner. Runs on the job's thread;
// JobCancelled propagates. The scanner's discarded_file_count tells what it discarded.
std::vector<GroupPtr> collect_and_scan(Scanner& scanner, Directories& directories,
                                       const ScanInputs& inputs,
                                       tscommon::Job& j = tscommon::nulljob());

} // namespace core
