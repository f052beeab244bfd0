/*
 * Turns the groups of a scan into the text of a report, as JSON, CSV or aligned plain text, and
 * sums up in one line what the folder walk passed over. Each formatter builds its whole result in
 * one string and returns it, leaving the writing to the caller. JSON keeps a path's exact bytes
 * through append_json_string, while the text report passes it through terminal_text, which is
 * meant for reading. The two share match_percentage, whose empty answer appears as null in one and
 * "---" in the other.
 */
#include "cli/report.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "cli/escape.h"
#include "core/se/file.h"
#include "tscommon/csv_writer.h"
#include "tscommon/format.h"
#include "tscommon/translation.h"
#include "tscommon/util.h"

namespace cli {
namespace {

// The longest value, -9223372036854775808, takes 20 characters. to_chars writes no terminating
// null, hence the append up to result.ptr.
void append_integer(std::string& out, std::int64_t value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// Writes the shortest digits that read back as the same double, with a point in any locale and
// never an exponent. Fixed notation is long at the extremes, 309 digits for the largest double,
// hence the buffer's size.
void append_number(std::string& out, double value) {
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  out.append(buffer, result.ptr);
}

std::optional<int> match_percentage(const core::Group& group, const core::File& file) {
  if (auto match = group.get_match_of(file))
    return match->percentage;
  return std::nullopt;
}

// "512 B", "1.5 KB": a tenth is worth showing only above bytes.
std::string readable_size(std::int64_t size) {
  return tscommon::format_size(static_cast<double>(size), /*decimal=*/size < 1024 ? 0 : 1);
}

// "0 groups", "1 group", "2 groups".
std::string count_of(std::size_t count, const std::string& word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

} // namespace

std::string format_json(const std::vector<core::GroupPtr>& groups, std::size_t discarded) {
  // About what a file's record takes with a path of usual length: the report grows in one piece.
  constexpr std::size_t RECORD_BYTES = 160;
  // Counted beforehand only to size the reservation; a low estimate costs a reallocation, nothing
  // else.
  std::size_t files = 0;
  for (const auto& group : groups)
    files += group->size();
  std::string out;
  out.reserve(files * RECORD_BYTES);
  out += "{\"groups\":[";
  // One buffer for all paths: clear keeps its capacity, so most files need no new allocation.
  std::string path;
  bool first_group = true;
  for (const auto& group : groups) {
    out += first_group ? "" : ",";
    first_group = false;
    out += "{\"percentage\":";
    append_integer(out, group->percentage());
    out += ",\"files\":[";
    bool first_file = true;
    for (const auto& file : *group) {
      out += first_file ? "{\"path\":" : ",{\"path\":";
      path.clear();
      file->path().append_to(path);
      append_json_string(out, path);
      out += ",\"size\":";
      append_integer(out, file->size());
      out += ",\"mtime\":";
      append_number(out, file->mtime());
      out += file->is_ref ? ",\"is_ref\":true" : ",\"is_ref\":false";
      out += ",\"percentage\":";
      // The group's first file gets null without a lookup, being taken as the one the others are
      // compared with. A later file gets null only when the group holds no match for it.
      if (auto percentage = first_file ? std::nullopt : match_percentage(*group, *file))
        append_integer(out, *percentage);
      else
        out += "null";
      out += '}';
      first_file = false;
    }
    out += "]}";
  }
  out += "],\"discarded\":";
  append_integer(out, static_cast<std::int64_t>(discarded));
  out += "}\n";
  return out;
}

std::string format_csv(const std::vector<core::GroupPtr>& groups) {
  std::string out;
  tscommon::append_csv_record(out, {"Group ID", "Filename", "Folder", "Size (KB)", "Match %"});
  // The ID is the group's position, from 0; rows with the same ID belong together.
  for (std::size_t id = 0; id < groups.size(); ++id) {
    for (const auto& file : *groups[id]) {
      auto info = core::se::get_display_info(*file, *groups[id], /*delta=*/false);
      tscommon::append_csv_record(out, {std::to_string(id), info["name"], info["folder_path"],
                                        info["size"], info["percentage"]});
    }
  }
  return out;
}

// Gives an empty string when nothing was left out or unreadable. Untranslated, two hidden folders,
// one excluded and one unreadable file give "3 folders left out (2 hidden, 1 excluded); 1 file or
// folder could not be read".
std::string walk_summary(const core::WalkReport& report) {
  using Reason = core::WalkReport::Reason;
  std::string summary;
  if (const std::size_t count = report.left_out.size(); count > 0) {
    summary = tscommon::fill_format(
        tscommon::tr(count == 1
                         ? "%d folder left out (%d hidden, %d excluded)"
                         : tscommon::tr_noop("%d folders left out (%d hidden, %d excluded)")),
        {std::to_string(count), std::to_string(report.left_out_count(Reason::hidden)),
         std::to_string(report.left_out_count(Reason::excluded))});
  }
  if (const std::size_t count = report.unreadable.size(); count > 0) {
    if (!summary.empty())
      summary += "; ";
    summary += tscommon::fill_format(
        tscommon::tr(count == 1 ? "%d file or folder could not be read"
                                : tscommon::tr_noop("%d files or folders could not be read")),
        {std::to_string(count)});
  }
  return summary;
}

// Works in two passes, since the column widths are known only once every file has been seen: the
// first makes the strings and measures them, the second pads and joins them.
std::string format_text(const std::vector<core::GroupPtr>& groups, std::size_t discarded,
                        const std::string& walk_note) {
  struct Line {
    std::string percentage, size, path;
  };
  std::vector<std::vector<Line>> blocks;
  std::size_t percentage_width = 0, size_width = 0, duplicates = 0;
  std::int64_t duplicate_bytes = 0;
  for (const auto& group : groups) {
    auto& block = blocks.emplace_back();
    for (const auto& file : *group) {
      bool is_group_ref = file == group->ref();
      std::string percentage = "ref";
      // Only the group's own ref stays out of the totals: three files of 1000 bytes add 2
      // duplicates and 2000 bytes.
      if (!is_group_ref) {
        auto p = match_percentage(*group, *file);
        percentage = p ? std::to_string(*p) + "%" : "---";
        ++duplicates;
        duplicate_bytes += file->size();
      }
      std::string path = terminal_text(file->path().str());
      if (file->is_ref)
        path += "  (reference folder)";
      block.push_back({percentage, readable_size(file->size()), path});
      percentage_width = std::max(percentage_width, block.back().percentage.size());
      size_width = std::max(size_width, block.back().size.size());
    }
  }
  std::string out;
  for (const auto& block : blocks) {
    for (const auto& line : block) {
      // Right-aligns both columns: beside a "100%", "ref" gets one space in front. The subtraction
      // cannot wrap around, as each width is the maximum over these same lines.
      out += std::string(percentage_width - line.percentage.size(), ' ') + line.percentage + "  ";
      out += std::string(size_width - line.size.size(), ' ') + line.size + "  " + line.path + "\n";
    }
    out += "\n";
  }
  // The totals are written even when there are no groups, so the text report is never empty.
  out += count_of(groups.size(), "group") + ", " + count_of(duplicates, "duplicate") + ", " +
         readable_size(duplicate_bytes) + " in duplicates";
  if (discarded > 0)
    out += " (" + std::to_string(discarded) + " discarded)";
  out += "\n";
  if (!walk_note.empty())
    out += walk_note + "\n";
  return out;
}

} // namespace cli
