/*
 * Exports one small table as CSV and as XHTML and compares the written bytes with a literal, so
 * any change of layout, escaping or line ending shows. The same titles and rows serve both
 * formats; their first number is the group, which CSV writes as a column and XHTML turns into
 * indentation.
 */
#include "core/results/export.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using core::ExportRow;
using testing_support::read_file;
using testing_support::TempDir;

const std::vector<std::string> TITLES{"Filename", "Folder & <Path>"};
// A group of three and a group of two; names with the characters both formats must protect.
const std::vector<ExportRow> ROWS{
    {0, {"a&b.txt", "/x"}},    {0, {"<c>.txt", "/y"}}, {0, {"say \"hi\", twice", "/z"}},
    {1, {"line\nfeed", "/w"}}, {1, {"plain", "/v"}},
};

TEST(Export, CsvQuotesAsRfc4180WithCrLf) {
  TempDir dir;
  const tscommon::Path csv = dir / "out.csv";
  // Fields are quoted only where needed: the comma and quotes in one name and the line feed in
  // another call for it, & and < do not. Inner quotes are doubled.
  core::export_to_csv(csv, TITLES, ROWS);
  EXPECT_EQ(read_file(csv), "Group ID,Filename,Folder & <Path>\r\n"
                            "0,a&b.txt,/x\r\n"
                            "0,<c>.txt,/y\r\n"
                            "0,\"say \"\"hi\"\", twice\",/z\r\n"
                            "1,\"line\nfeed\",/w\r\n"
                            "1,plain,/v\r\n");
  // The folder does not exist and is not created; the failure reaches the caller as an exception.
  EXPECT_THROW(core::export_to_csv(dir / "missing/out.csv", TITLES, ROWS), std::system_error);
}

TEST(Export, XhtmlPageLaidOutExactly) {
  // The literal opens with a line break, so the page must begin with an empty line. Where the
  // group number changes, the first row has an empty class and the following ones are indented.
  const std::string expected = R"(
<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE html PUBLIC '-//W3C//DTD XHTML 1.0 Strict//EN' 'http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd'>
<html xmlns="http://www.w3.org/1999/xhtml">
<head>
<meta content="text/html; charset=utf-8" http-equiv="Content-Type"/>
<title>Fennikin Results</title>
<style type="text/css">
BODY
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
</style>
</head>
<body>
<h1>Fennikin Results</h1>
<table>
<tr><th>Filename</th><th>Folder &amp; &lt;Path&gt;</th></tr>

<tr>
    <td class="">a&amp;b.txt</td><td>/x</td>
</tr>

<tr>
    <td class="indented">&lt;c&gt;.txt</td><td>/y</td>
</tr>

<tr>
    <td class="indented">say "hi", twice</td><td>/z</td>
</tr>

<tr>
    <td class="">line
feed</td><td>/w</td>
</tr>

<tr>
    <td class="indented">plain</td><td>/v</td>
</tr>
</table>
</body>
</html>
)";
  // The export chooses the folder itself and returns the page's path.
  const tscommon::Path page = core::export_to_xhtml(TITLES, ROWS);
  EXPECT_EQ(page.name(), "export.htm");
  EXPECT_EQ(read_file(page), expected);
  // Only the owner may enter the folder, as the page lists file names.
  EXPECT_EQ(page.parent().stat().st_mode & 0777, 0700U);
  // The folder is not part of a TempDir, so the test has to remove it.
  page.parent().rmtree();
}

} // namespace
