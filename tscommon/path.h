#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "tscommon/platform.h"

namespace tscommon {

// An immutable file-system path held as a sequence of components. An absolute POSIX path starts
// with an empty component (the root); a Windows path starts with its drive ("C:"). Components are
// bytes as the operating system gave them, so names that are not valid UTF-8 round-trip unchanged.
// Equality, hashing and ordering go component by component.
class Path {
public:
  Path() = default;
  // Parses a text: split at `sep`, or at "/" when the text holds "/" but not `sep`; a trailing
  // separator is dropped. No file name holds a NUL byte: a text with one is std::invalid_argument.
  Path(std::string_view text, char sep = PATH_SEPARATOR);
  Path(const char* text) : Path(std::string_view(text)) {}
  Path(const std::string& text) : Path(std::string_view(text)) {}
  // From components; when one holds `sep`, they are joined and parsed as a text.
  explicit Path(const std::vector<std::string>& components, char sep = PATH_SEPARATOR);

  // The text form: "/" for the root alone, "C:\" for a drive alone, else the components joined
  // with the platform separator.
  std::string str() const;
  // Appends the text form: a loop over many paths reuses one buffer instead of making a text each.
  void append_to(std::string& text) const;

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::vector<std::string_view> components() const;
  // Negative positions count from the end; std::out_of_range outside the path.
  std::string_view operator[](int index) const;
  // The path of components [start, end); negative positions count from the end and are clamped.
  Path slice(int start, int end) const;
  Path slice(int start) const { return slice(start, static_cast<int>(count_)); }
  // Slicing from a base path drops the leading components the two share.
  Path slice_from(const Path& base) const;
  // Slicing up to a path drops the trailing components the two share.
  Path slice_to(const Path& tail) const;

  // The child: the other path's components appended, its root component dropped when absolute.
  Path operator/(const Path& child) const;

  // Whether `other` is this path or lies under it.
  bool contains(const Path& other) const;
  // Whether `component` is one of this path's components.
  bool has_component(std::string_view component) const;
  bool is_parent_of(const Path& other) const { return other != *this && contains(other); }
  Path parent() const;
  std::string_view name() const;
  bool has_drive_letter() const;
  Path remove_drive_letter() const;

  // File-system operations on the text form. The four tests answer false instead of failing;
  // isdir and isfile follow symbolic links, islink does not. The others throw std::system_error
  // whose text starts with the path. None of them replaces an existing destination: rename,
  // move, copy and copytree fail with EEXIST instead, so no operation silently loses a file.
  bool exists() const;
  bool isdir() const;
  bool isfile() const;
  bool islink() const;
  // The children, in the order the operating system lists them.
  std::vector<Path> listdir() const;
  void mkdir() const;
  // Creates the missing folders of the path; an existing folder is fine.
  void makedirs() const;
  // Removes a file or a symbolic link (never what it points to).
  void remove() const;
  void rename(const Path& dest) const;
  void rmdir() const;
  // Removes a folder with everything in it. Symbolic links inside are removed, never followed;
  // the path itself must be a real folder (ENOTDIR otherwise).
  void rmtree() const;
  struct stat stat() const;
  struct stat lstat() const;
  // Copies a file's contents and permission bits to a new file (EISDIR for a folder); a failed
  // copy leaves no partial destination.
  void copy(const Path& dest) const;
  // Copies a folder tree to a new folder: files with contents, permission bits and times,
  // symbolic links as links. A failed copy removes what it made.
  void copytree(const Path& dest) const;
  // A rename where possible; across devices a copy (as copytree for folders, with times for
  // files), flushed to disk with its entry in the destination folder, and only then the removal
  // of the source.
  void move(const Path& dest) const;

  friend bool operator==(const Path& a, const Path& b) {
    return a.count_ == b.count_ && a.joined_ == b.joined_;
  }
  friend std::strong_ordering operator<=>(const Path& a, const Path& b);
  size_t hash() const;

private:
  void append_component(std::string_view component);

  // Components separated by NUL, which no file name holds: byte order of this text is the
  // component order, and a path costs one string.
  std::string joined_;
  uint32_t count_ = 0;
};

std::ostream& operator<<(std::ostream& out, const Path& path);

// Accepts a text wherever a path is expected.
inline Path pathify(std::string_view text) {
  return Path(text);
}

} // namespace tscommon

template <> struct std::hash<tscommon::Path> {
  size_t operator()(const tscommon::Path& p) const noexcept { return p.hash(); }
};
