/*
 * Reads the size, time and digests of files and folders on first need and turns them into sort
 * values. Each such getter goes through read_field, which calls the virtual _read_info only while
 * the field is unset, so a value stored by an earlier read, set_stat or set_digests costs no disk
 * access. Folder answers the same getters by recursion over its items, which items() lists unless
 * set_items gave them. get_file and get_files build these objects from an entry's status. Fields
 * are filled without a lock, so two threads must not read the same object at once.
 */
#include "core/files/file.h"

#include "core/files/fs_error.h"
#include "core/text/text.h"
#include "tscommon/log.h"
#include "tscommon/parallel.h"

#include <algorithm>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace core {

namespace {

// Up to this size, reading a file whole costs little more than reading its sample, and spares a
// second opening and read when the sample matches another file's.
constexpr std::int64_t ONE_PASS_LIMIT = 64 << 10;

// 5 s and 500000000 ns give 5.5. For present-day times neighbouring doubles lie about 240 ns
// apart, so two close times can come out equal here; the integer nanoseconds of FileStamp keep
// them apart.
double mtime_of(const struct stat& st) {
  return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
}

// Two hex digits per byte, high half first: 0xa3 becomes "a3". An absent digest gives an empty
// sort value, not an empty string.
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

// Keeps the nesting: each field becomes a list value of its own inside the outer list.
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

// Reads ahead, side by side, the digests of files that no other object holds (a folder's own
// files), when there are enough bytes to make the threads worth starting.
void read_digests(const std::vector<FilePtr>& files, bool whole) {
  constexpr std::int64_t WORTH_THREADS = 4 << 20;
  std::int64_t bytes = 0;
  // Asking for size() also fills size_ in each file, which lets File::_read_info take its
  // shortcuts for small files later. Three files of 2 MiB pass the test below; three of 1 MiB, or
  // a single file of any size, do not.
  for (const FilePtr& file : files)
    bytes += file->size();
  if (files.size() < 2 || bytes < WORTH_THREADS)
    return;
  // Each index touches one file object only, and the digest stays in that object for the caller to
  // pick up. One that could not be read stays absent.
  tscommon::parallel_for(
      files.size(),
      [&](std::size_t i) {
        if (whole)
          files[i]->sha256();
        else
          files[i]->sha256partial();
      },
      tscommon::nulljob());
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
  // "a.TAR.GZ" gives "gz", ".profile" gives "profile", and a name that ends in a dot gives an
  // empty string.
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
  // One status query fills both size_ and mtime_, so asking for the time after the size costs
  // nothing more.
  read_field("mtime", mtime_.has_value());
  return mtime_.value_or(0);
}

std::optional<Digest> File::sha256() {
  read_field("sha256", sha256_.has_value());
  return sha256_;
}

std::optional<Digest> File::sha256partial() {
  read_field("sha256partial", sha256partial_.has_value());
  return sha256partial_;
}

void File::set_stat(std::int64_t size, double mtime) {
  // Leaves stamp_ alone, unlike the overload that takes an EntryStat; stamp() then queries the
  // disk when asked.
  size_ = size;
  mtime_ = mtime;
}

void File::set_stat(const EntryStat& stat) {
  set_stat(stat.size, stat.mtime);
  stamp_ = stat.stamp();
}

std::optional<FileStamp> File::stamp() {
  // The first stamp found is kept even if the file changes afterwards, since its use is to be
  // compared with a newer one. A failed query stores nothing.
  if (!stamp_) {
    if (std::optional<EntryStat> stat = entry_stat(path_))
      stamp_ = stat->stamp();
  }
  return stamp_;
}

void File::set_digests(std::optional<Digest> sample, std::optional<Digest> whole) {
  // An absent argument means "not known" and must not erase a digest already held.
  if (sample)
    sha256partial_ = sample;
  if (whole)
    sha256_ = whole;
}

void File::read_all_info(const std::vector<std::string>& names) {
  // The returned value is dropped: info_value is called because asking for a field reads and keeps
  // it.
  for (const std::string& name : names.empty() ? info_fields() : names)
    info_value(name);
}

void File::rename(const std::string& newname) {
  // Must come before the existence test below, which would find the file itself and report its own
  // name as taken.
  if (newname == name())
    return;
  tscommon::Path parent = path_.parent();
  tscommon::Path dest;
  try {
    dest = parent / tscommon::Path(newname);
  } catch (const std::invalid_argument&) {
    throw OperationError(*this);
  }
  // Tested first because a POSIX rename replaces an existing file without asking.
  if (dest.exists())
    throw AlreadyExistsError(newname, parent);
  try {
    path_.rename(dest);
  } catch (const std::system_error&) {
    throw OperationError(*this);
  }
  if (!dest.exists())
    throw OperationError(*this);
  // Last, so that each throw above leaves the object with its old path.
  path_ = std::move(dest);
}

tscommon::SortValue File::info_value(std::string_view field) {
  if (field == "size")
    return size();
  if (field == "mtime")
    return mtime();
  if (field == "sha256")
    return digest_value(sha256());
  if (field == "sha256partial")
    return digest_value(sha256partial());
  // Copied into a string, because name() is only a view into path_.
  if (field == "name")
    return std::string(name());
  if (field == "extension")
    return extension();
  if (field == "path")
    return path_;
  if (field == "folder_path")
    return folder_path();
  // The variant's alternative picks the words_value overload: a flat list or a list of lists.
  if (field == "words" && words)
    return std::visit([](const auto& w) { return words_value(w); }, *words);
  return {};
}

DisplayInfo File::get_display_info(const Group&, bool) {
  throw std::logic_error("File::get_display_info: each mode's file class gives the display record");
}

std::string File::repr() const {
  return "<" + class_name() + " " + path_.str() + ">";
}

// One call may fill more than the field asked for. A name it does not know changes nothing, so the
// getter falls back to its default.
void File::_read_info(std::string_view field) {
  if (field == "size" || field == "mtime") {
    struct stat st = path_.stat();
    size_ = static_cast<std::int64_t>(st.st_size);
    mtime_ = mtime_of(st);
  } else if (field == "sha256partial") {
    // Without a log line: a file that cannot be read simply has no digest.
    try {
      auto [offset, length] = _get_sha256partial_offset_and_size();
      // With the default range (offset 16384, length 16384) and a known size: 10000 bytes end
      // before the sample, so no read is needed; 40000 bytes are within ONE_PASS_LIMIT, so one
      // read gives both digests; of 100000 bytes only the sample is read. size_ is tested rather
      // than size(), so an unknown size leads to the plain sample read and not to a status query.
      if (size_ && offset >= 0 && length >= 0 && *size_ <= offset) {
        sha256partial_ = empty_digest();
      } else if (size_ && offset >= 0 && *size_ <= ONE_PASS_LIMIT) {
        SampleAndWhole digests = digest_sample_and_whole(path_, offset, length);
        sha256partial_ = digests.sample;
        sha256_ = digests.whole;
      } else {
        sha256partial_ = digest_file_sample(path_, offset, length);
      }
    } catch (const std::exception&) {
      sha256partial_.reset();
    }
  } else if (field == "sha256") {
    // What this throws is not caught here but logged by read_field, unlike a failure of the sample
    // above.
    sha256_ = digest_whole_file(path_);
  }
}

std::vector<std::string> File::info_fields() const {
  return {"size", "mtime", "sha256", "sha256partial"};
}

// Offset, then length: bytes 16384 to 32767 of the file. Virtual, so a derived class can sample
// another range.
std::pair<std::int64_t, std::int64_t> File::_get_sha256partial_offset_and_size() const {
  return {0x4000, 0x4000};
}

void File::read_field(std::string_view field, bool is_read) {
  if (is_read)
    return;
  // The exception stops here, so the getters answer with a default or an absent value instead of
  // throwing.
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
  return items().subfolders;
}

void Folder::set_items(std::vector<std::shared_ptr<Folder>> subfolders, std::vector<FilePtr> files,
                       bool incomplete) {
  items_ = Items{std::move(subfolders), std::move(files), incomplete};
}

Folder::Items& Folder::items() {
  if (items_)
    return *items_;
  // Not kept when the folder cannot be listed, so that the next access tries again.
  std::optional<FolderListing> listing = FolderListing::open(path(), /*follow=*/false);
  if (!listing)
    throw InvalidPath(path().str());
  // Filled as a local and moved into items_ only after a complete read, so a listing that breaks
  // off midway is never taken for the whole folder.
  Items items;
  const bool complete = listing->read([&](const FolderListing::Entry& entry) {
    tscommon::Path child = path() / tscommon::Path(entry.name);
    // Links, devices, pipes and sockets match no branch: they are left out without marking the
    // folder incomplete. get_file cannot return null here, since a regular file is just what
    // file_class() accepts.
    if (entry.unreadable)
      items.incomplete = true;
    else if (entry.is_dir && (!entry.stat || !entry.stat->is_link))
      items.subfolders.push_back(make_subfolder(std::move(child)));
    else if (entry.stat && entry.stat->is_file)
      items.files.push_back(get_file(child, *entry.stat, {file_class()}));
  });
  if (!complete)
    throw InvalidPath(path().str());
  items_ = std::move(items);
  return *items_;
}

void Folder::_read_info(std::string_view field) {
  if (field == "size" || field == "mtime") {
    struct stat st = path().stat();
    Items& all = items();
    // The recursion goes through size(), so a sub-folder that cannot be read logs its own warning
    // and adds 0. The time stored below is the folder's own, not the newest in its tree.
    std::int64_t total = 0;
    for (const std::shared_ptr<Folder>& folder : all.subfolders)
      total += folder->size();
    for (const FilePtr& file : all.files)
      total += file->size();
    size_ = total;
    mtime_ = mtime_of(st);
  } else if (field == "sha256" || field == "sha256partial") {
    const bool whole = field == "sha256";
    Items& all = items();
    // The flag stays in items_, so later requests for a digest throw here again without a new
    // listing.
    if (all.incomplete)
      throw std::runtime_error("an item of the folder could not be read");
    std::vector<FilePtr> sorted(all.subfolders.begin(), all.subfolders.end());
    sorted.insert(sorted.end(), all.files.begin(), all.files.end());
    // Listing order differs between file systems and the digest depends on order, so the items
    // need a fixed one. Names decide the order only; they are not digested themselves.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a->path() < b->path(); });
    // The folder's own files are read side by side: no other folder holds them.
    read_digests(all.files, whole);
    DigestBuilder digest;
    for (const FilePtr& item : sorted) {
      std::optional<Digest> item_digest = whole ? item->sha256() : item->sha256partial();
      // Leaves the folder's digest unset. This passes upwards, as the parent then finds an absent
      // digest among its own items.
      if (!item_digest)
        return;
      digest.update(item_digest->data(), item_digest->size());
    }
    (whole ? sha256_ : sha256partial_) = digest.final();
  } else {
    File::_read_info(field);
  }
}

// items() calls this for each sub-folder, so an override decides the class of the whole tree
// below.
std::shared_ptr<Folder> Folder::make_subfolder(tscommon::Path path) const {
  return std::make_shared<Folder>(std::move(path));
}

FileClass file_class() {
  // The lambda captures nothing, which is what lets it convert to the plain function pointer in
  // FileClass.
  return {"File", &file_can_handle, [](tscommon::Path path) -> std::shared_ptr<File> {
            return std::make_shared<File>(std::move(path));
          }};
}

FileClass folder_class() {
  return {"Folder", &folder_can_handle, [](tscommon::Path path) -> std::shared_ptr<File> {
            return std::make_shared<Folder>(std::move(path));
          }};
}

std::shared_ptr<File> get_file(const tscommon::Path& path, const std::vector<FileClass>& classes) {
  std::optional<EntryStat> stat = entry_stat(path);
  if (!stat)
    return nullptr;
  return get_file(path, *stat, classes);
}

std::shared_ptr<File> get_file(const tscommon::Path& path, const EntryStat& stat,
                               const std::vector<FileClass>& classes) {
  // Order matters: a class that accepts only some files has to stand before one that accepts them
  // all, or it is never reached.
  for (const FileClass& fileclass : classes) {
    if (!fileclass.can_handle(path, stat))
      continue;
    // A folder keeps no status from here: its size is the sum of its tree, and a stored directory
    // size would stop Folder::_read_info from working it out.
    std::shared_ptr<File> file = fileclass.make(path);
    // A regular file's lstat is its status query: keep its answer rather than ask again.
    if (stat.is_file && !stat.is_link)
      file->set_stat(stat);
    return file;
  }
  return nullptr;
}

std::vector<std::shared_ptr<File>> get_files(const tscommon::Path& folder,
                                             const std::vector<FileClass>& classes) {
  std::optional<FolderListing> listing = FolderListing::open(folder, /*follow=*/true);
  std::vector<std::shared_ptr<File>> files;
  const bool complete = listing && listing->read([&](const FolderListing::Entry& entry) {
    // Stands in for the status of a folder, which the listing reports without a query. The kind is
    // enough for the can_handle tests here, and get_file stores the status of regular files only,
    // so the zero size goes nowhere.
    EntryStat folder_stat;
    folder_stat.is_dir = true;
    const EntryStat* stat = entry.stat ? entry.stat : (entry.is_dir ? &folder_stat : nullptr);
    // A device, pipe, socket or unreadable entry: there is no status to test a class against.
    if (!stat)
      return;
    if (std::shared_ptr<File> file = get_file(folder / tscommon::Path(entry.name), *stat, classes))
      files.push_back(std::move(file));
  });
  // Also reached when the folder could not be opened. The files gathered so far are dropped, so a
  // caller never gets a partial list.
  if (!complete)
    throw InvalidPath(folder.str());
  return files;
}

} // namespace core
