#pragma once

// core/scan: a scan from files to groups: the scan types and options, the Scanner that matches,
// filters and prioritizes, and the scan job shared by the application and the command line.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/file.h"
#include "core/grouping/group.h"
#include "core/grouping/match.h"
#include "core/matching/word_matching.h"
#include "core/scan/scan_type.h"
#include "core/selection/ignore_list.h"
#include "tscommon/job.h"
#include "tscommon/path.h"
#include "tscommon/sort_value.h"

namespace core {

class DigestCache;

// The tags a Tag scan can compare, in the order it compares them.
inline constexpr std::array<std::string_view, 6> SCANNABLE_TAGS{"track", "artist", "album",
                                                                "title", "genre",  "year"};

// A number, or a number in parentheses, square brackets or curly brackets; any Unicode decimal
// digits count.
inline constexpr std::string_view DIGIT_ENDING_PATTERN = R"(\d+|\(\d+\)|\[\d+\]|{\d+})";

// Turns the collected files into groups of duplicates: matches them as the scan type says, drops
// the matches that must not be reported, groups the rest and picks each group's reference. One
// scanner serves one scan; each mode derives its own, which lists its scan types and may match,
// rank and read tags its own way.
class Scanner {
public:
  Scanner();
  virtual ~Scanner();
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // The scan types of the mode, in the order the preferences list them. The base scanner has none:
  // asking it is a programming error (std::logic_error).
  virtual std::vector<ScanOption> get_scan_options() const;

  // The groups of duplicates among `files`, each prioritized. Matches of pairs that `ignore_list`
  // ignores are dropped. Files that vanished since they were collected end up in no group.
  std::vector<GroupPtr> get_dupe_groups(const std::vector<FilePtr>& files,
                                        const IgnoreList* ignore_list = nullptr,
                                        tscommon::Job& j = tscommon::nulljob());

  // Called before the files are collected: the digest cache this scan will read is opened and
  // read on a thread of its own now, so that it comes in while the walk runs instead of after it.
  void open_cache_ahead();

  // How many files of the last name or tag scan were matched yet ended in no group; 0 for other
  // scan types and before the first scan.
  std::size_t discarded_file_count() const { return discarded_file_count_; }
  // How many files of the last name or tag scan ended in no group while some of their matches
  // were left out because the scan reached `match_limit` (a warning in the log says so); 0 when
  // it did not reach it.
  std::size_t left_out_file_count() const { return left_out_file_count_; }

  ScanType scan_type = ScanType::Filename;
  // The lowest score word matching keeps; the picture threshold in Picture mode.
  int min_match_percentage = 80;
  bool word_weighting = false;
  bool match_similar_words = false;
  // When false, only files of the same extension are paired.
  bool mix_file_kind = true;
  // In bytes; when non-zero, smaller files are not scanned.
  std::int64_t size_threshold = 0;
  // The tags a Tag scan compares (names of SCANNABLE_TAGS).
  std::set<std::string, std::less<>> scanned_tags{"artist", "title"};
  // Picture mode: whether pictures of different dimensions may match, and where the picture
  // cache lives (set by the coordinator).
  bool match_scaled = false;
  std::optional<tscommon::Path> cache_path;
  // Contents and folder scans: the digest cache (digests of unchanged files are not read again);
  // none when absent.
  std::optional<tscommon::Path> digest_cache_path;
  // Name and tag scans keep at most this many pairs of files that are alike but not equal in
  // everything compared; files whose pairs go beyond it are left out (left_out_file_count).
  std::size_t match_limit = MATCH_LIMIT;

protected:
  // The matching step: by contents for Contents and Folders, by the words of names or tags
  // otherwise; files below `size_threshold` are left out when it is set. Name and tag scans
  // return no match records: files alike in everything compared are grouped as classes, and
  // the pairs between classes become records only in grouping.
  virtual std::vector<Match> _getmatches(std::vector<FilePtr> files, tscommon::Job& j);
  // Whether the scan groups classes of equal contents directly, without the matching step: true
  // for Contents and Folders scans of a scanner that offers them.
  virtual bool _groups_equal_contents() const;
  // The reference key: larger files rank first.
  virtual tscommon::SortValue _key_func(File& file) const;
  // Whether `other` should replace `candidate` as the reference when their keys are equal:
  // a name without "copy" wins, then a name that the other's name extends with a number, then
  // the deeper path.
  virtual bool _tie_breaker(File& candidate, File& other) const;

  // The text of a tag of the file, empty when it has none. Plain files carry no tags; the Music
  // scanner reads them from its audio files.
  virtual std::string _tag_text(File& file, std::string_view tag) const;

private:
  Words read_words(File& file) const;
  // The first step of a sub-job of `j` reads every file's size; files below `size_threshold` go.
  // Answers the sub-job, whose second step is the matching's.
  std::unique_ptr<tscommon::Job> read_sizes(std::vector<FilePtr>& files, tscommon::Job& j) const;
  // Contents and folder scans: groups made from the classes of equal files directly, so that
  // their cost grows with the files rather than with the pairs; pairs are made only for a class
  // that the filters split (an ignored pair, two reference files, two nested folders).
  // `cache` is the digest cache being opened, if any.
  std::vector<GroupPtr> contents_groups(std::vector<FilePtr> files, const IgnoreList* ignore_list,
                                        tscommon::Job& j,
                                        std::future<std::unique_ptr<DigestCache>> cache);
  // Name and tag scans: files whose words (and extension, when kinds may not mix) are equal
  // form one class, matched once and grouped as a whole (word_scan.cpp). The matching step
  // leaves the classes and their scored pairs in word_classes_ for the grouping step.
  void match_word_classes(std::vector<FilePtr> files, tscommon::Job& j);
  std::vector<GroupPtr> group_word_classes(const IgnoreList* ignore_list);
  // Drops the groups of reference files alone and prioritizes the others.
  std::vector<GroupPtr> finish(std::vector<GroupPtr> groups) const;

  // The digest cache that open_cache_ahead() is opening, until get_dupe_groups() takes it.
  std::future<std::unique_ptr<DigestCache>> loading_cache_;
  std::size_t discarded_file_count_ = 0;
  std::size_t left_out_file_count_ = 0;
  struct WordClasses;
  std::unique_ptr<WordClasses> word_classes_;
};

} // namespace core
