#include "tscommon/exception_text.h"

#include <stdexcept>
#include <system_error>

#include <gtest/gtest.h>

namespace {

TEST(DescribeException, NamesTheThrownTypeAndItsMessage) {
  struct Case {
    std::exception_ptr error;
    const char* expected;
  };
  const Case cases[] = {
      {std::make_exception_ptr(std::out_of_range("index 5")), "std::out_of_range: index 5"},
      // Described by what was thrown, not by the base it is caught as.
      {std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::io_error), "x")),
       "std::system_error: x: Input/output error"},
      {std::make_exception_ptr(42), "int"},
      {nullptr, "no error"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tscommon::describe_exception(c.error), c.expected);
}

} // namespace
