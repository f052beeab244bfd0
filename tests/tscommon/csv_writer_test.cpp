/*
 * Checks that append_csv_record quotes a field only for a comma, a quote, CR or LF, doubles inner
 * quotes and leaves an empty field bare.
 */
#include "tscommon/csv_writer.h"

#include <gtest/gtest.h>

namespace {

TEST(CsvWriter, QuotesOnlyWhereNeededAndEndsRecordsWithCrLf) {
  struct Case {
    std::vector<std::string> fields;
    const char* record;
  } cases[] = {
      {{"Group ID", "Filename"}, "Group ID,Filename\r\n"},
      {{"0", "a,b.txt"}, "0,\"a,b.txt\"\r\n"},
      {{"0", "say \"hi\""}, "0,\"say \"\"hi\"\"\"\r\n"},
      {{"line\nfeed", "cr\rhere"}, "\"line\nfeed\",\"cr\rhere\"\r\n"},
      {{"", "caf\xc3\xa9"}, ",caf\xc3\xa9\r\n"},
  };
  for (const auto& c : cases) {
    // Records are appended, so the text must start empty for each case.
    std::string out;
    tscommon::append_csv_record(out, c.fields);
    EXPECT_EQ(out, c.record);
  }
}

} // namespace
