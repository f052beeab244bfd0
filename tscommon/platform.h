/*
 * Turns the compiler's predefined platform macros into constants that are always defined, so code
 * can branch in plain C++, and derives the path separator from them.
 */
#pragma once

namespace tscommon {

#if defined(_WIN32)
inline constexpr bool ISWINDOWS = true;
#else
inline constexpr bool ISWINDOWS = false;
#endif
#if defined(__APPLE__)
inline constexpr bool ISOSX = true;
#else
inline constexpr bool ISOSX = false;
#endif
#if defined(__linux__)
inline constexpr bool ISLINUX = true;
#else
inline constexpr bool ISLINUX = false;
#endif

inline constexpr char PATH_SEPARATOR = ISWINDOWS ? '\\' : '/';

} // namespace tscommon
