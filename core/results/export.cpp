/*
 * Turns result rows into an XHTML page or CSV text and writes either to disk. The format functions
 * build the whole text in memory and touch no file; the export functions hand that text to a
 * single atomic write. Rows keep the order they are given in, and their texts meet the column
 * titles by position alone. The page shows groups only by indentation, while the CSV repeats the
 * group's number in each record.
 */
#include "core/results/export.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "tscommon/atomic_file.h"
#include "tscommon/csv_writer.h"
#include "tscommon/translation.h"

namespace core {
namespace {

// Goes into the page as it stands, not through append_escaped. format_xhtml sets the class
// "indented" by name, so the two must change together.
constexpr std::string_view STYLE = R"(BODY
{
    background-color:white;
}

BODY,A,P,UL,TABLE,TR,TD
{
    font-family:Tahoma,Arial,sans-serif;
    font-size:10pt;
    color: #4477AA;
}

TABLE
{
    background-color: #225588;
    margin-left: auto;
    margin-right: auto;
    width: 90%;
}

TR
{
    background-color: white;
}

TH
{
    font-weight: bold;
    color: black;
    background-color: #C8D6E5;
}

TH TD
{
    color:black;
}

TD
{
    padding-left: 2pt;
}

TD.rightelem
{
    text-align:right;
    /*padding-left:0pt;*/
    padding-right: 2pt;
    width: 17%;
}

TD.indented
{
    padding-left: 12pt;
}

H1
{
    font-family:&quot;Courier New&quot;,monospace;
    color:#6699CC;
    font-size:18pt;
    color:#6da500;
    border-color: #70A0CF;
    border-width: 1pt;
    border-style: solid;
    margin-top:  16pt;
    margin-left: 5%;
    margin-right: 5%;
    padding-top: 2pt;
    padding-bottom: 2pt;
    text-align: center;
}
)";

// Escapes text for use between tags; quotes pass unchanged, so it does not suit attribute values.
// Going byte by byte is fine for UTF-8, whose multi-byte characters contain no ASCII bytes.
void append_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    default:
      out += c;
    }
  }
}

} // namespace

std::string format_xhtml(const std::vector<std::string>& column_titles,
                         const std::vector<ExportRow>& rows) {
  const std::string title = tscommon::tr("Fennikin Results");
  std::string out = "\n<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                    "<!DOCTYPE html PUBLIC '-//W3C//DTD XHTML 1.0 Strict//EN' "
                    "'http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd'>\n"
                    "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
                    "<meta content=\"text/html; charset=utf-8\" http-equiv=\"Content-Type\"/>\n"
                    "<title>";
  append_escaped(out, title);
  out += "</title>\n<style type=\"text/css\">\n";
  out += STYLE;
  out += "</style>\n</head>\n<body>\n<h1>";
  append_escaped(out, title);
  out += "</h1>\n<table>\n<tr>";
  for (const std::string& name : column_titles) {
    out += "<th>";
    append_escaped(out, name);
    out += "</th>";
  }
  out += "</tr>\n";
  const ExportRow* previous = nullptr;
  for (const ExportRow& row : rows) {
    // Compares with the row just before, so a group's rows must be adjacent: group ids 0, 0, 1
    // give plain, indented, plain, but 0, 1, 0 would give three plain rows.
    const bool first_of_group = !previous || previous->group_id != row.group_id;
    out += "\n<tr>\n    <td class=\"";
    out += first_of_group ? "" : "indented";
    out += "\">";
    // A row without texts still gets one empty cell, and the loop below, starting at 1, adds
    // nothing.
    if (!row.texts.empty())
      append_escaped(out, row.texts.front());
    out += "</td>";
    for (std::size_t i = 1; i < row.texts.size(); ++i) {
      out += "<td>";
      append_escaped(out, row.texts[i]);
      out += "</td>";
    }
    out += "\n</tr>\n";
    previous = &row;
  }
  out += "</table>\n</body>\n</html>\n";
  return out;
}

tscommon::Path export_to_xhtml(const std::vector<std::string>& column_titles,
                               const std::vector<ExportRow>& rows) {
  // mkdtemp makes the folder readable by its owner alone, under a name nobody else holds.
  std::string folder = (std::filesystem::temp_directory_path() / "fennikin-export-XXXXXX").string();
  // Replaces the X's inside `folder` itself, so the string names the real folder from here on.
  if (::mkdtemp(folder.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), folder);
  const tscommon::Path page = tscommon::Path(folder) / tscommon::Path("export.htm");
  tscommon::write_file_atomically(page, format_xhtml(column_titles, rows));
  return page;
}

std::string format_csv(const std::vector<std::string>& column_titles,
                       const std::vector<ExportRow>& rows) {
  std::string out;
  // The extra leading title pairs with the group id put in front of each row's texts below.
  std::vector<std::string> header{tscommon::tr("Group ID")};
  header.insert(header.end(), column_titles.begin(), column_titles.end());
  tscommon::append_csv_record(out, header);
  std::vector<std::string> fields;
  for (const ExportRow& row : rows) {
    // Empties the vector reused from the previous row, whose fields would otherwise lead this
    // record.
    fields.clear();
    fields.push_back(std::to_string(row.group_id));
    fields.insert(fields.end(), row.texts.begin(), row.texts.end());
    tscommon::append_csv_record(out, fields);
  }
  return out;
}

void export_to_csv(const tscommon::Path& destination, const std::vector<std::string>& column_titles,
                   const std::vector<ExportRow>& rows) {
  tscommon::write_file_atomically(destination, format_csv(column_titles, rows));
}

} // namespace core
