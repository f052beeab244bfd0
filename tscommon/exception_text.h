#pragma once

#include <exception>
#include <string>

namespace tscommon {

// An error's type and message, "std::runtime_error: disk full"; the type alone for an error that
// is not a std::exception ("int"); "no error" for none. Reports and logs use this one form.
std::string describe_exception(const std::exception_ptr& error);

} // namespace tscommon
