/*
 * Describes a captured exception by rethrowing it and catching it again, which gives access to its
 * dynamic type and message.
 */
#include "tscommon/exception_text.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace tscommon {
namespace {

std::string type_name(const std::type_info& info) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(info.name(), nullptr, nullptr, &status), &std::free);
  // The result is copied into a string before the demangled buffer is freed; a failed demangling
  // leaves the raw name.
  return status == 0 && demangled ? demangled.get() : info.name();
}

} // namespace

std::string describe_exception(const std::exception_ptr& error) {
  // Rethrowing a null pointer is not allowed, so this check comes first.
  if (!error)
    return "no error";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // The dynamic type: a FileNotFoundError caught as std::exception still says so.
    return type_name(typeid(e)) + ": " + e.what();
  } catch (...) {
    const std::type_info* info = abi::__cxa_current_exception_type();
    return info ? type_name(*info) : "unknown error";
  }
}

} // namespace tscommon
