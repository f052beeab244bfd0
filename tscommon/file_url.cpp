/*
 * Builds file URLs by making a path absolute and percent-encoding its bytes.
 */
#include "tscommon/file_url.h"

#include <filesystem>
#include <system_error>

namespace tscommon {

namespace {

bool is_kept(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

} // namespace

std::string percent_encode_path(std::string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (char ch : text) {
    // Where char is signed, a byte such as 0xE9 would be negative and index outside HEX; as
    // unsigned it splits into 14 and 9, giving "%E9".
    auto c = static_cast<unsigned char>(ch);
    if (is_kept(c)) {
      encoded += ch;
      continue;
    }
    encoded += '%';
    encoded += HEX[c >> 4];
    encoded += HEX[c & 0x0f];
  }
  return encoded;
}

std::string local_file_url(const Path& path) {
  return "file://" + percent_encode_path(absolute_path(path).str());
}

Path absolute_path(const Path& path) {
  // An empty first component marks an absolute path; testing empty() first keeps path[0] within
  // range.
  if (!path.empty() && path[0].empty())
    return path;
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  if (error)
    throw std::system_error(error, "the current folder");
  return Path(current.string()) / path;
}

} // namespace tscommon
