#include "tscommon/path.h"

#include "tscommon/fd.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace tscommon {

namespace {

// File names cannot contain NUL, so it separates components without any escaping.
constexpr char JOIN = '\0';

// The default argument is evaluated at each call, so errno is read there; callers that got the
// error as a return value pass it themselves.
[[noreturn]] void throw_errno(const std::string& what, int error = errno) {
  throw std::system_error(error, std::generic_category(), what);
}

bool is_drive(std::string_view component) {
  return component.size() == 2 && component[1] == ':';
}

// There is always one part more than there are separators: "/a/" gives "", "a" and "", and an
// empty text gives one empty part. The parts are views into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(sep, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// All names are collected before returning, so callers can delete or create entries without
// disturbing a running directory read.
std::vector<std::string> read_names(DIR* dir, const std::string& what) {
  std::vector<std::string> names;
  for (;;) {
    // readdir returns null both at the end and on failure; only an errno cleared beforehand tells
    // the two apart.
    errno = 0;
    dirent* entry = ::readdir(dir);
    if (!entry) {
      if (errno != 0)
        throw_errno(what);
      return names;
    }
    std::string_view name = entry->d_name;
    if (name != "." && name != "..")
      names.emplace_back(name);
  }
}

std::string child_text(const std::string& parent, const std::string& name) {
  return parent + PATH_SEPARATOR + name;
}

// Removes `name` inside the folder `parent_fd`, descending into folders through descriptors opened
// with O_NOFOLLOW so that a symbolic link swapped in during the walk is never followed.
void remove_tree_at(int parent_fd, const std::string& name, const std::string& text) {
  Fd fd(::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0)
    throw_errno(text);
  DIR* raw = ::fdopendir(fd.get());
  if (!raw)
    throw_errno(text);
  // After fdopendir succeeds, the DIR owns the descriptor. Releasing it only now leaves Fd to
  // close it if fdopendir failed, and avoids a second close otherwise.
  fd.release();
  DirHandle dir(raw);
  int dir_fd = ::dirfd(dir.get());
  for (const std::string& child : read_names(dir.get(), text)) {
    struct stat st;
    // The entry itself is examined, so a link to a folder is unlinked as a link and its target is
    // left alone.
    if (::fstatat(dir_fd, child.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      throw_errno(child_text(text, child));
    if (S_ISDIR(st.st_mode))
      remove_tree_at(dir_fd, child, child_text(text, child));
    else if (::unlinkat(dir_fd, child.c_str(), 0) != 0)
      throw_errno(child_text(text, child));
  }
  // The listing is finished, so the folder is closed before it is removed; dir_fd is invalid from
  // here on.
  dir.reset();
  if (::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) != 0)
    throw_errno(text);
}

void set_times(const std::string& dest, const struct stat& st, int flags) {
  const timespec times[2] = {st.st_atim, st.st_mtim};
  if (::utimensat(AT_FDCWD, dest.c_str(), times, flags) != 0)
    throw_errno(dest);
}

// Whether a copy must be on disk before the copy function returns: a move removes its source
// right after, and a crash in between must not leave only a copy still in the page cache.
enum class Flush { no, yes };

void sync_folder(const std::string& text) {
  Fd fd(::open(text.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0 || ::fsync(fd.get()) != 0)
    throw_errno(text);
}

std::string parent_text(const std::string& text) {
  size_t last = text.rfind(PATH_SEPARATOR);
  if (last == std::string::npos)
    return ".";
  return last == 0 ? std::string(1, PATH_SEPARATOR) : text.substr(0, last);
}

// Copies a file's contents and permission bits into a new file; with `keep_times`, its access and
// modification times too. On failure the new file is removed.
void copy_file(const std::string& src, const std::string& dest, bool keep_times,
               Flush flush = Flush::no) {
  // O_NONBLOCK keeps a fifo from blocking the open; such a source is refused below.
  Fd in(::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (in.get() < 0)
    throw_errno(src);
  struct stat st;
  if (::fstat(in.get(), &st) != 0)
    throw_errno(src);
  if (S_ISDIR(st.st_mode))
    throw_errno(src, EISDIR);
  if (!S_ISREG(st.st_mode))
    throw_errno(src, ENOTSUP);
  Fd out(::open(dest.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (out.get() < 0)
    throw_errno(dest);
  try {
    constexpr size_t CHUNK = 1 << 20;
    auto buffer = std::make_unique<char[]>(CHUNK);
    for (;;) {
      ssize_t got = ::read(in.get(), buffer.get(), CHUNK);
      if (got < 0) {
        if (errno == EINTR)
          continue;
        throw_errno(src);
      }
      if (got == 0)
        break;
      if (int error = write_all(out.get(), {buffer.get(), static_cast<size_t>(got)}))
        throw_errno(dest, error);
    }
    if (::fchmod(out.get(), st.st_mode & 07777) != 0)
      throw_errno(dest);
    if (flush == Flush::yes && ::fsync(out.get()) != 0)
      throw_errno(dest);
    if (::close(out.release()) != 0)
      throw_errno(dest);
    if (keep_times)
      set_times(dest, st, 0);
  } catch (...) {
    ::unlink(dest.c_str());
    throw;
  }
}

void copy_link(const std::string& src, const std::string& dest, const struct stat& st) {
  // readlink does not say whether it cut the target short, so one spare byte is kept. A 10-byte
  // target in an 11-byte buffer returns 10 and is complete; a result of 11 may be cut, and the
  // buffer doubles to 22.
  std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
  for (;;) {
    ssize_t got = ::readlink(src.c_str(), target.data(), target.size());
    if (got < 0)
      throw_errno(src);
    if (static_cast<size_t>(got) < target.size()) {
      target.resize(static_cast<size_t>(got));
      break;
    }
    // The link changed since its status was read; try with more room.
    target.resize(target.size() * 2);
  }
  if (::symlink(target.c_str(), dest.c_str()) != 0)
    throw_errno(dest);
  // Some file systems cannot set a link's own times; the link itself is what matters.
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ::utimensat(AT_FDCWD, dest.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

void copy_tree(const std::string& src, const std::string& dest, Flush flush) {
  struct stat st;
  if (::lstat(src.c_str(), &st) != 0)
    throw_errno(src);
  if (!S_ISDIR(st.st_mode))
    throw_errno(src, ENOTDIR);
  DirHandle dir(::opendir(src.c_str()));
  if (!dir)
    throw_errno(src);
  std::vector<std::string> names = read_names(dir.get(), src);
  dir.reset();
  if (::mkdir(dest.c_str(), 0700) != 0)
    throw_errno(dest);
  for (const std::string& name : names) {
    std::string from = child_text(src, name);
    std::string to = child_text(dest, name);
    struct stat child;
    if (::lstat(from.c_str(), &child) != 0)
      throw_errno(from);
    if (S_ISLNK(child.st_mode))
      copy_link(from, to, child);
    else if (S_ISDIR(child.st_mode))
      copy_tree(from, to, flush);
    else
      copy_file(from, to, /*keep_times=*/true, flush);
  }
  // Flushed before its own bits are set, which may forbid opening it.
  if (flush == Flush::yes)
    sync_folder(dest);
  // The folder's own bits come last, so that a read-only source folder does not stop the copy.
  if (::chmod(dest.c_str(), st.st_mode & 07777) != 0)
    throw_errno(dest);
  set_times(dest, st, 0);
}

void remove_tree(const std::string& text) {
  struct stat st;
  // lstat makes a symbolic link to a folder fail with ENOTDIR, so its target is not emptied.
  if (::lstat(text.c_str(), &st) != 0)
    throw_errno(text);
  if (!S_ISDIR(st.st_mode))
    throw_errno(text, ENOTDIR);
  remove_tree_at(AT_FDCWD, text, text);
}

// Removes what a failed copy made at `target`. The first error is the one to report; what may
// be left is a partial copy, not user data.
void remove_copy(const std::string& target) {
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0)
    return;
  if (!S_ISDIR(st.st_mode)) {
    ::unlink(target.c_str());
    return;
  }
  try {
    remove_tree(target);
  } catch (const std::system_error&) {
  }
}

// Copies a folder tree to `target`, which must not exist; on failure removes what it made.
void copy_new_tree(const std::string& src, const std::string& target, Flush flush) {
  struct stat st;
  // A folder that exists already is not ours to remove after a failure.
  if (::lstat(target.c_str(), &st) == 0)
    throw_errno(target, EEXIST);
  try {
    copy_tree(src, target, flush);
  } catch (...) {
    if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      remove_copy(target);
    throw;
  }
}

// A rename that fails with EEXIST instead of replacing the destination. Returns the errno of a
// failed rename, 0 on success.
int rename_no_replace(const std::string& src, const std::string& dest) {
#if defined(__linux__)
  if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dest.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  // EINVAL and ENOSYS mean that the flag or the call is not supported here, which leads to the
  // check below; any other error is final.
  if (errno != EINVAL && errno != ENOSYS)
    return errno;
    // The file system cannot refuse to replace by itself; check first, as other systems must.
#endif
  struct stat st;
  // lstat also finds a dangling link, which counts as an existing destination.
  if (::lstat(dest.c_str(), &st) == 0)
    return EEXIST;
  return ::rename(src.c_str(), dest.c_str()) == 0 ? 0 : errno;
}

} // namespace

Path::Path(std::string_view text, char sep) {
  if (text.empty())
    return;
  if (text.find(JOIN) != std::string_view::npos)
    throw std::invalid_argument("a path cannot hold a NUL byte");
  // A text without the given separator but with slashes is split at the slashes instead.
  if (text.find(sep) == std::string_view::npos && text.find('/') != std::string_view::npos)
    sep = '/';
  std::vector<std::string_view> parts = split(text, sep);
  // Drops the empty part after a trailing separator: "/usr/" splits into "", "usr", "" and keeps
  // the first two. The leading empty component marks an absolute path, and "/" keeps exactly one,
  // which is the root.
  if (parts.size() > 1 && parts.back().empty())
    parts.pop_back();
  for (std::string_view part : parts)
    append_component(part);
}

Path::Path(const std::vector<std::string>& components, char sep) {
  bool holds_sep = std::any_of(components.begin(), components.end(), [sep](const std::string& c) {
    return c.find(sep) != std::string::npos;
  });
  // A component that holds the separator is really several, so the whole is joined and parsed
  // again: "a/b" and "c" become three components.
  if (holds_sep) {
    std::string text;
    for (size_t i = 0; i < components.size(); ++i) {
      if (i > 0)
        text += sep;
      text += components[i];
    }
    *this = Path(text, sep);
    return;
  }
  size_t count = components.size();
  // A single empty component is the root and has to stay.
  if (count > 1 && components.back().empty())
    --count;
  for (size_t i = 0; i < count; ++i) {
    if (components[i].find(JOIN) != std::string::npos)
      throw std::invalid_argument("a path cannot hold a NUL byte");
    append_component(components[i]);
  }
}

void Path::append_component(std::string_view component) {
  // The count decides and not the text, because the root has one component but an empty joined
  // string; adding "a" to it must give NUL followed by "a".
  if (count_ > 0)
    joined_ += JOIN;
  joined_ += component;
  ++count_;
}

std::string Path::str() const {
  std::string text;
  append_to(text);
  return text;
}

void Path::append_to(std::string& text) const {
  if (count_ == 1) {
    if (joined_.empty()) {
      text += '/';
      return;
    }
    if (is_drive(joined_)) {
      text += joined_;
      text += '\\';
      return;
    }
  }
  const std::size_t start = text.size();
  text += joined_;
  std::replace(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), JOIN, PATH_SEPARATOR);
}

std::vector<std::string_view> Path::components() const {
  // Splitting an empty string would give one empty part, which is the root and not the empty path.
  if (count_ == 0)
    return {};
  return split(joined_, JOIN);
}

std::string_view Path::operator[](int index) const {
  int count = static_cast<int>(count_);
  if (index < 0)
    index += count;
  if (index < 0 || index >= count)
    throw std::out_of_range("path component index out of range");
  // The vector is temporary, but the returned view points into joined_ and lasts until this path
  // is changed or destroyed.
  return components()[static_cast<size_t>(index)];
}

// Negative positions count from the end and out-of-range ones are clamped: with 3 components,
// slice(0, -1) keeps the first two, and a start of -5 becomes 0. An empty range gives the empty
// path.
Path Path::slice(int start, int end) const {
  int count = static_cast<int>(count_);
  auto clamp = [count](int position) {
    if (position < 0)
      position += count;
    return std::clamp(position, 0, count);
  };
  start = clamp(start);
  end = clamp(end);
  Path result;
  if (start >= end)
    return result;
  std::vector<std::string_view> parts = components();
  for (int i = start; i < end; ++i)
    result.append_component(parts[static_cast<size_t>(i)]);
  return result;
}

// Drops the leading components shared with `base`, which need not match in full: a/b/c against
// a/b/x leaves c.
Path Path::slice_from(const Path& base) const {
  std::vector<std::string_view> mine = components();
  std::vector<std::string_view> theirs = base.components();
  auto [ours, _] = std::mismatch(mine.begin(), mine.end(), theirs.begin(), theirs.end());
  return slice(static_cast<int>(ours - mine.begin()));
}

Path Path::slice_to(const Path& tail) const {
  std::vector<std::string_view> mine = components();
  std::vector<std::string_view> theirs = tail.components();
  auto [ours, _] = std::mismatch(mine.rbegin(), mine.rend(), theirs.rbegin(), theirs.rend());
  int shared = static_cast<int>(ours - mine.rbegin());
  // With nothing shared, -shared would be 0 and select an empty slice, so the full count is passed
  // instead. For a/b/c and the tail c, shared is 1 and a/b remains.
  return slice(0, shared > 0 ? -shared : static_cast<int>(count_));
}

Path Path::operator/(const Path& child) const {
  Path result = *this;
  std::vector<std::string_view> parts = child.components();
  auto first = parts.begin();
  // An absolute child loses its root marker and is placed below this path: "/a" with "/b" gives
  // "/a/b".
  if (first != parts.end() && first->empty())
    ++first;
  for (; first != parts.end(); ++first)
    result.append_component(*first);
  return result;
}

bool Path::contains(const Path& other) const {
  if (count_ == 0)
    return true;
  // The counts are compared first because the empty path and the root have the same joined text.
  if (other.count_ < count_ || !std::string_view(other.joined_).starts_with(joined_))
    return false;
  // The prefix must end at a component boundary, so a/b contains a/b/c but not a/bc.
  return other.joined_.size() == joined_.size() || other.joined_[joined_.size()] == JOIN;
}

bool Path::has_component(std::string_view component) const {
  std::vector<std::string_view> parts = components();
  return std::find(parts.begin(), parts.end(), component) != parts.end();
}

Path Path::parent() const {
  // A path of one component, the root included, has the empty path as its parent.
  return slice(0, -1);
}

std::string_view Path::name() const {
  if (count_ == 0)
    return {};
  size_t last = joined_.rfind(JOIN);
  return last == std::string::npos ? std::string_view(joined_)
                                   : std::string_view(joined_).substr(last + 1);
}

bool Path::has_drive_letter() const {
  return count_ > 0 && is_drive((*this)[0]);
}

Path Path::remove_drive_letter() const {
  return has_drive_letter() ? slice(1) : *this;
}

bool Path::exists() const {
  struct stat st;
  // stat follows links, so a dangling link does not exist here although islink() answers true for
  // it.
  return ::stat(str().c_str(), &st) == 0;
}

bool Path::isdir() const {
  struct stat st;
  return ::stat(str().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Path::isfile() const {
  struct stat st;
  return ::stat(str().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Path::islink() const {
  struct stat st;
  return ::lstat(str().c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::vector<Path> Path::listdir() const {
  std::string text = str();
  DirHandle dir(::opendir(text.c_str()));
  if (!dir)
    throw_errno(text);
  std::vector<Path> children;
  for (const std::string& name : read_names(dir.get(), text)) {
    Path child = *this;
    // Appended directly, without parsing, so a name holding a separator of some other system stays
    // one component.
    child.append_component(name);
    children.push_back(std::move(child));
  }
  return children;
}

void Path::mkdir() const {
  std::string text = str();
  // The umask reduces this mode, and an existing entry is an error, whereas makedirs accepts an
  // existing folder.
  if (::mkdir(text.c_str(), 0777) != 0)
    throw_errno(text);
}

void Path::makedirs() const {
  std::string text = str();
  std::error_code error;
  std::filesystem::create_directories(text, error);
  if (error)
    throw std::system_error(error, text);
}

void Path::remove() const {
  std::string text = str();
  if (::unlink(text.c_str()) != 0)
    throw_errno(text);
}

void Path::rename(const Path& dest) const {
  std::string text = str();
  if (int error = rename_no_replace(text, dest.str()))
    throw_errno(text, error);
}

void Path::rmdir() const {
  std::string text = str();
  if (::rmdir(text.c_str()) != 0)
    throw_errno(text);
}

void Path::rmtree() const {
  remove_tree(str());
}

struct stat Path::stat() const {
  std::string text = str();
  struct stat st;
  if (::stat(text.c_str(), &st) != 0)
    throw_errno(text);
  return st;
}

struct stat Path::lstat() const {
  std::string text = str();
  struct stat st;
  if (::lstat(text.c_str(), &st) != 0)
    throw_errno(text);
  return st;
}

void Path::copy(const Path& dest) const {
  // copy_file carries over the permission bits but here not the times, and fails if the
  // destination exists.
  copy_file(str(), dest.str(), /*keep_times=*/false);
}

void Path::copytree(const Path& dest) const {
  copy_new_tree(str(), dest.str(), Flush::no);
}

void Path::move(const Path& dest) const {
  std::string text = str();
  std::string target = dest.str();
  int error = rename_no_replace(text, target);
  if (error == 0)
    return;
  if (error != EXDEV)
    throw_errno(text, error);
  struct stat st = lstat();
  // The source goes only once its copy, and the copy's entry in its folder, are on disk.
  if (S_ISLNK(st.st_mode))
    copy_link(text, target, st);
  else if (S_ISDIR(st.st_mode))
    copy_new_tree(text, target, Flush::yes);
  else
    copy_file(text, target, /*keep_times=*/true, Flush::yes);
  try {
    sync_folder(parent_text(target));
  } catch (...) {
    remove_copy(target);
    throw;
  }
  if (S_ISDIR(st.st_mode))
    rmtree();
  else
    remove();
}

std::strong_ordering operator<=>(const Path& a, const Path& b) {
  // NUL sorts before every other byte, so comparing the joined texts byte by byte compares the
  // components one by one; only the empty path and the root share a joined text.
  if (int order = a.joined_.compare(b.joined_); order != 0)
    return order < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
  // Reached with equal texts, where the empty path (0) sorts before the root (1).
  return a.count_ <=> b.count_;
}

size_t Path::hash() const {
  // The count is mixed in so that the empty path and the root, unequal but with the same text,
  // hash differently.
  return std::hash<std::string>()(joined_) * 31 + count_;
}

std::ostream& operator<<(std::ostream& out, const Path& path) {
  return out << path.str();
}

} // namespace tscommon
