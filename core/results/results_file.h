#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/file.h"
#include "core/grouping/group.h"
#include "tscommon/job.h"
#include "tscommon/path.h"

// The results file: each group with its files (words, reference flag, mark) and the matches
// between them, as one line of XML. File information is not stored; loading reads it again.
namespace core {

class Results;

// A file that cannot be read as results: not XML, damaged before its first group, or XML of
// another kind. The message is shown to the user as it stands.
class ResultsFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Makes the file object of a stored path, with its information read; null when the file is gone,
// its kind is not handled in the current mode, or it cannot be read.
using FileFactory = std::function<FilePtr(std::string_view path)>;

// Answers whether a file is marked.
using MarkTest = std::function<bool(const FilePtr&)>;

// The document for `groups`: <results><group><file path=".." words=".." is_ref="y|n"
// marked="y|n" />...<match first="0" second="1" percentage="100" />...</group>...</results>.
// Without a mark test every file is written unmarked.
std::string format_results_xml(const std::vector<GroupPtr>& groups, const MarkTest& is_marked = {});

// Clears the filter and writes every group to `destination`, atomically: a failed save leaves the
// old file whole. When the destination is a folder or may not be written, the file goes beside it
// under the first free name "[000] name", "[001] name", ... Answers the path written. Other
// failures, and a failure of that second attempt, throw std::system_error.
tscommon::Path save_to_xml(Results& results, const tscommon::Path& destination);

// What a results file holds: its groups, and the files stored as marked.
struct LoadedResults {
  std::vector<GroupPtr> groups;
  std::vector<FilePtr> marked;
};

// Reads the groups and marks of a results file, reporting every 100 groups. What can be read is
// kept and what cannot is logged: files that are gone or listed twice, malformed matches (a group
// left without any is matched again by its files' words), and the groups a damage cut short.
// Throws ResultsFileError when the file is not XML, holds no group before its damage, or holds XML
// of another kind. Touches no result set, so that it may run on a worker thread while the result
// set is shown.
LoadedResults read_results_file(const tscommon::Path& source, const FileFactory& get_file,
                                tscommon::Job& j = tscommon::nulljob());

// Replaces the result set with what a results file held; the file counts as saved.
void apply_loaded_results(Results& results, LoadedResults loaded);

// Clears the filter, then read_results_file and apply_loaded_results; on ResultsFileError the
// result set stays as it was.
void load_from_xml(Results& results, const tscommon::Path& source, const FileFactory& get_file,
                   tscommon::Job& j = tscommon::nulljob());

} // namespace core
