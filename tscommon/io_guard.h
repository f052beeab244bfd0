#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "tscommon/log.h"
#include "tscommon/path.h"

namespace tscommon {

namespace detail {

template <class T> struct is_optional : std::false_type {};
template <class T> struct is_optional<std::optional<T>> : std::true_type {};

// What log_io_error answers for an operation returning R: R itself when it is already optional,
// success as a bool when it returns nothing, else R made optional.
template <class R>
using io_guard_result_t =
    std::conditional_t<std::is_void_v<R>, bool,
                       std::conditional_t<is_optional<R>::value, R, std::optional<R>>>;

inline void log_io_failure(const char* kind, std::string_view operation, const Path& path,
                           const char* error) {
  log::warning("Error \"%s\" during operation \"%.*s\" on \"%s\": \"%s\"", kind,
               static_cast<int>(operation.size()), operation.data(), path.str().c_str(), error);
}

} // namespace detail

// Runs op(path). An operating-system error out of it (std::system_error, which
// std::filesystem::filesystem_error is too) is logged as a warning naming the error's kind, the
// operation, the path and the error's text, and the answer is then absent (false for an operation
// that returns nothing). Other errors propagate.
template <class Op>
auto log_io_error(std::string_view operation, const Path& path, Op&& op)
    -> detail::io_guard_result_t<std::invoke_result_t<Op&, const Path&>> {
  using R = std::invoke_result_t<Op&, const Path&>;
  try {
    if constexpr (std::is_void_v<R>) {
      std::invoke(op, path);
      return true;
    } else {
      return std::invoke(op, path);
    }
  } catch (const std::filesystem::filesystem_error& e) {
    detail::log_io_failure("filesystem_error", operation, path, e.what());
  } catch (const std::system_error& e) {
    detail::log_io_failure("system_error", operation, path, e.what());
  }
  if constexpr (std::is_void_v<R>)
    return false;
  else
    return std::nullopt;
}

} // namespace tscommon
