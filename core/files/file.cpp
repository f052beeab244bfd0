#include "core/files/file.h"

#include "core/files/fs_error.h"
#include "core/text/text.h"
#include "tscommon/fd.h"
#include "tscommon/log.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <openssl/evp.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace core {

namespace {

using tscommon::Fd;

constexpr size_t MD5_CHUNK_SIZE = 1 << 20;

struct EvpCtxDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

class Md5 {
public:
  Md5() : ctx_(EVP_MD_CTX_new()) {
    if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_md5(), nullptr) != 1)
      throw std::runtime_error("MD5 digest is not available");
  }

  void update(const void* data, size_t size) {
    if (EVP_DigestUpdate(ctx_.get(), data, size) != 1)
      throw std::runtime_error("MD5 digest failed");
  }

  Digest final() {
    Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx_.get(), digest.data(), &length) != 1 || length != digest.size())
      throw std::runtime_error("MD5 digest failed");
    return digest;
  }

private:
  std::unique_ptr<EVP_MD_CTX, EvpCtxDeleter> ctx_;
};

// Opens a regular file for reading; -1 otherwise. O_NONBLOCK keeps a fifo from blocking the open,
// and anything but a regular file (a fifo, a device that never ends) has no digest.
int open_regular(const tscommon::Path& path) {
  int fd = ::open(path.str().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// One read buffer per thread, kept: digests are read file after file, often on several threads,
// and a fresh megabyte per file costs more than hashing a small file.
unsigned char* chunk_buffer() {
  thread_local auto buffer = std::make_unique_for_overwrite<unsigned char[]>(MD5_CHUNK_SIZE);
  return buffer.get();
}

std::optional<Digest> digest_whole_file(const tscommon::Path& path) {
  Fd fd(open_regular(path));
  if (fd.get() < 0)
    return std::nullopt;
  ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  unsigned char* buffer = chunk_buffer();
  Md5 md5;
  for (;;) {
    ssize_t got = ::read(fd.get(), buffer, MD5_CHUNK_SIZE);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return std::nullopt;
    }
    if (got == 0)
      return md5.final();
    md5.update(buffer, static_cast<size_t>(got));
  }
}

// The digest of up to `size` bytes from `offset`, fewer near the end of the file. Music files ask
// for their whole audio data here, so the sample streams in chunks too.
std::optional<Digest> digest_file_sample(const tscommon::Path& path, std::int64_t offset,
                                         std::int64_t size) {
  if (offset < 0 || size < 0)
    return std::nullopt;
  Fd fd(open_regular(path));
  if (fd.get() < 0)
    return std::nullopt;
  size_t chunk = static_cast<size_t>(std::min<std::int64_t>(size, MD5_CHUNK_SIZE));
  unsigned char* buffer = chunk_buffer();
  Md5 md5;
  while (size > 0) {
    size_t wanted =
        static_cast<size_t>(std::min<std::int64_t>(size, static_cast<std::int64_t>(chunk)));
    ssize_t got = ::pread(fd.get(), buffer, wanted, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return std::nullopt;
    }
    if (got == 0)
      break;
    md5.update(buffer, static_cast<size_t>(got));
    offset += got;
    size -= got;
  }
  return md5.final();
}

double mtime_of(const struct stat& st) {
  return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
}

tscommon::SortValue digest_value(const std::optional<Digest>& digest) {
  if (!digest)
    return {};
  static constexpr char HEX[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : *digest) {
    text += HEX[byte >> 4];
    text += HEX[byte & 0xf];
  }
  return text;
}

tscommon::SortValue words_value(const WordList& words) {
  std::vector<tscommon::SortValue> values(words.begin(), words.end());
  return values;
}

tscommon::SortValue words_value(const FieldList& fields) {
  std::vector<tscommon::SortValue> values;
  values.reserve(fields.size());
  for (const WordList& field : fields)
    values.push_back(words_value(field));
  return values;
}

bool file_can_handle(const tscommon::Path& path, const EntryStat& stat) {
  return File::can_handle(path, stat);
}

bool folder_can_handle(const tscommon::Path& path, const EntryStat& stat) {
  return Folder::can_handle(path, stat);
}

} // namespace

File::File(tscommon::Path path) : path_(std::move(path)) {}

bool File::can_handle(const tscommon::Path& path) {
  std::optional<EntryStat> stat = entry_stat(path);
  return stat && can_handle(path, *stat);
}

bool File::can_handle(const tscommon::Path&, const EntryStat& stat) {
  return !stat.is_link && stat.is_file;
}

std::string File::extension() const {
  std::string_view name = this->name();
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos)
    return {};
  return to_lower(name.substr(dot + 1));
}

std::int64_t File::size() {
  read_field("size", size_.has_value());
  return size_.value_or(0);
}

double File::mtime() {
  read_field("mtime", mtime_.has_value());
  return mtime_.value_or(0);
}

std::optional<Digest> File::md5() {
  read_field("md5", md5_.has_value());
  return md5_;
}

std::optional<Digest> File::md5partial() {
  read_field("md5partial", md5partial_.has_value());
  return md5partial_;
}

void File::set_stat(std::int64_t size, double mtime) {
  size_ = size;
  mtime_ = mtime;
}

void File::_read_all_info(const std::vector<std::string>& names) {
  for (const std::string& name : names.empty() ? info_fields() : names)
    info_value(name);
}

void File::rename(const std::string& newname) {
  if (newname == name())
    return;
  tscommon::Path parent = path_.parent();
  tscommon::Path dest;
  try {
    dest = parent / tscommon::Path(newname);
  } catch (const std::invalid_argument&) {
    throw OperationError(*this);
  }
  if (dest.exists())
    throw AlreadyExistsError(newname, parent);
  try {
    path_.rename(dest);
  } catch (const std::system_error&) {
    throw OperationError(*this);
  }
  if (!dest.exists())
    throw OperationError(*this);
  path_ = std::move(dest);
}

tscommon::SortValue File::info_value(std::string_view field) {
  if (field == "size")
    return size();
  if (field == "mtime")
    return mtime();
  if (field == "md5")
    return digest_value(md5());
  if (field == "md5partial")
    return digest_value(md5partial());
  if (field == "name")
    return std::string(name());
  if (field == "extension")
    return extension();
  if (field == "path")
    return path_;
  if (field == "folder_path")
    return folder_path();
  if (field == "words" && words)
    return std::visit([](const auto& w) { return words_value(w); }, *words);
  return {};
}

tscommon::SortValue cmp_value(File& file, std::string_view name) {
  tscommon::SortValue value = file.info_value(name);
  if (value.is_absent())
    return std::string();
  if (const std::string* text = value.text())
    return to_lower(*text);
  return value;
}

DisplayInfo File::get_display_info(const Group&, bool) {
  throw std::logic_error("File::get_display_info: each mode's file class gives the display record");
}

std::string File::repr() const {
  return "<" + class_name() + " " + path_.str() + ">";
}

void File::_read_info(std::string_view field) {
  if (field == "size" || field == "mtime") {
    struct stat st = path_.stat();
    size_ = static_cast<std::int64_t>(st.st_size);
    mtime_ = mtime_of(st);
  } else if (field == "md5partial") {
    // Without a log line: a file that cannot be read simply has no digest.
    try {
      auto [offset, size] = _get_md5partial_offset_and_size();
      md5partial_ = digest_file_sample(path_, offset, size);
    } catch (const std::exception&) {
      md5partial_.reset();
    }
  } else if (field == "md5") {
    md5_ = digest_whole_file(path_);
  }
}

std::vector<std::string> File::info_fields() const {
  return {"size", "mtime", "md5", "md5partial"};
}

std::pair<std::int64_t, std::int64_t> File::_get_md5partial_offset_and_size() const {
  return {0x4000, 0x4000};
}

void File::read_field(std::string_view field, bool is_read) {
  if (is_read)
    return;
  try {
    _read_info(field);
  } catch (const std::exception& e) {
    tscommon::log::warning("An error '%s' was raised while decoding '%s'", e.what(),
                           path_.str().c_str());
  }
}

bool Folder::can_handle(const tscommon::Path& path) {
  std::optional<EntryStat> stat = entry_stat(path);
  return stat && can_handle(path, *stat);
}

bool Folder::can_handle(const tscommon::Path&, const EntryStat& stat) {
  return !stat.is_link && stat.is_dir;
}

const std::vector<std::shared_ptr<Folder>>& Folder::subfolders() {
  if (!subfolders_) {
    std::vector<std::shared_ptr<Folder>> folders;
    for (const tscommon::Path& child : path().listdir()) {
      std::optional<EntryStat> stat = entry_stat(child);
      if (stat && stat->is_dir && !stat->is_link)
        folders.push_back(make_subfolder(child));
    }
    subfolders_ = std::move(folders);
  }
  return *subfolders_;
}

void Folder::_read_info(std::string_view field) {
  if (field == "size" || field == "mtime") {
    struct stat st = path().stat();
    std::int64_t total = 0;
    for (const std::shared_ptr<File>& item : all_items())
      total += item->size();
    size_ = total;
    mtime_ = mtime_of(st);
  } else if (field == "md5" || field == "md5partial") {
    bool whole = field == "md5";
    std::vector<std::shared_ptr<File>> items = all_items();
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a->path() < b->path(); });
    Md5 md5;
    for (const std::shared_ptr<File>& item : items) {
      std::optional<Digest> digest = whole ? item->md5() : item->md5partial();
      // An unreadable item leaves the folder without a digest, so that two folders holding
      // unreadable files never look alike.
      if (!digest)
        return;
      md5.update(digest->data(), digest->size());
    }
    (whole ? md5_ : md5partial_) = md5.final();
  } else {
    File::_read_info(field);
  }
}

std::shared_ptr<Folder> Folder::make_subfolder(tscommon::Path path) const {
  return std::make_shared<Folder>(std::move(path));
}

std::vector<std::shared_ptr<File>> Folder::all_items() {
  const auto& folders = subfolders();
  std::vector<std::shared_ptr<File>> items(folders.begin(), folders.end());
  for (std::shared_ptr<File>& file : get_files(path(), {file_class()}))
    items.push_back(std::move(file));
  return items;
}

FileClass file_class() {
  return {"File", &file_can_handle, [](tscommon::Path path) -> std::shared_ptr<File> {
            return std::make_shared<File>(std::move(path));
          }};
}

FileClass folder_class() {
  return {"Folder", &folder_can_handle, [](tscommon::Path path) -> std::shared_ptr<File> {
            return std::make_shared<Folder>(std::move(path));
          }};
}

std::optional<EntryStat> entry_stat(const tscommon::Path& path) {
  struct stat st;
  if (::lstat(path.str().c_str(), &st) != 0)
    return std::nullopt;
  EntryStat entry;
  entry.is_link = S_ISLNK(st.st_mode);
  entry.is_file = S_ISREG(st.st_mode);
  entry.is_dir = S_ISDIR(st.st_mode);
  entry.size = static_cast<std::int64_t>(st.st_size);
  entry.mtime = mtime_of(st);
  return entry;
}

std::shared_ptr<File> get_file(const tscommon::Path& path, const std::vector<FileClass>& classes) {
  std::optional<EntryStat> stat = entry_stat(path);
  if (!stat)
    return nullptr;
  return get_file(path, *stat, classes);
}

std::shared_ptr<File> get_file(const tscommon::Path& path, const EntryStat& stat,
                               const std::vector<FileClass>& classes) {
  for (const FileClass& fileclass : classes) {
    if (!fileclass.can_handle(path, stat))
      continue;
    std::shared_ptr<File> file = fileclass.make(path);
    // A regular file's lstat is its status query: keep its answer rather than ask again.
    if (stat.is_file && !stat.is_link)
      file->set_stat(stat.size, stat.mtime);
    return file;
  }
  return nullptr;
}

std::vector<std::shared_ptr<File>> get_files(const tscommon::Path& folder,
                                             const std::vector<FileClass>& classes) {
  std::vector<tscommon::Path> children;
  try {
    children = folder.listdir();
  } catch (const std::system_error&) {
    throw InvalidPath(folder.str());
  }
  std::vector<std::shared_ptr<File>> files;
  for (const tscommon::Path& child : children) {
    std::optional<EntryStat> stat = entry_stat(child);
    if (!stat)
      continue;
    if (std::shared_ptr<File> file = get_file(child, *stat, classes))
      files.push_back(std::move(file));
  }
  return files;
}

} // namespace core
