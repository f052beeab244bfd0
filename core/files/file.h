#pragma once

// core/files: what the engine knows of one file or folder on disk: File and Folder with their
// lazily read status and digests, the file classes that make them, and the file-system errors.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/files/digest.h"
#include "core/files/folder_listing.h"
#include "tscommon/path.h"
#include "tscommon/sort_value.h"

namespace core {

class File;
class Group;

// Files are shared by identity between the scan, the groups and the results.
using FilePtr = std::shared_ptr<File>;

using WordList = std::vector<std::string>;
using FieldList = std::vector<WordList>;
// The words a file was matched on: a flat list, or fields of words (name fields, tags).
using Words = std::variant<WordList, FieldList>;

// Column key to display text.
using DisplayInfo = std::map<std::string, std::string>;

// One scanned file. Its information fields are read from disk on first access and kept; a failed
// read logs a warning and answers the field's default without storing it, so the next access
// tries again.
class File : public std::enable_shared_from_this<File> {
public:
  explicit File(tscommon::Path path);
  virtual ~File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Not a symbolic link, and a regular file.
  static bool can_handle(const tscommon::Path& path);
  static bool can_handle(const tscommon::Path& path, const EntryStat& stat);

  const tscommon::Path& path() const { return path_; }
  std::string_view name() const { return path_.name(); }
  // Lower case, after the last dot; empty without a dot.
  std::string extension() const;
  tscommon::Path folder_path() const { return path_.parent(); }

  // Set by the folder walk, the scanner and the results loader; false until then.
  bool is_ref = false;
  // Unset until a name or tag scan or the results loader sets it.
  std::optional<Words> words;

  std::int64_t size();
  double mtime();
  // Absent when the contents cannot be read (also anything but a regular file); tried again on
  // the next access. Two absent digests never mean equal contents. A sample that lies wholly past
  // the end of the file is the digest of zero bytes, known without opening the file; a file whose
  // sample covers most of it gives both digests from one read.
  std::optional<Digest> sha256();
  std::optional<Digest> sha256partial();

  // Stores what a directory walk read, as if the status query had been made.
  void set_stat(std::int64_t size, double mtime);
  void set_stat(const EntryStat& stat);
  // Identity, size and times as first seen (the walk's status, or one query); absent when the
  // path cannot be queried. What the digests are checked against: a file whose stamp on disk
  // differs has changed since.
  std::optional<FileStamp> stamp();
  // Whether the stamp is known without asking the disk.
  bool has_stamp() const { return stamp_.has_value(); }
  // Digests known from elsewhere (the digest cache), as if they had been read.
  void set_digests(std::optional<Digest> sample, std::optional<Digest> whole);
  // Whether each digest has been read.
  bool has_sha256partial() const { return sha256partial_.has_value(); }
  bool has_sha256() const { return sha256_.has_value(); }

  // Reads the named fields now (every field when `names` is empty).
  void read_all_info(const std::vector<std::string>& names = {});

  // Renames within the folder: AlreadyExistsError when the name is taken, OperationError when the
  // rename fails; the path changes only on success.
  void rename(const std::string& newname);

  // The field of that name, for sorting: size, mtime, sha256 and sha256partial (lower-case hex),
  // name, extension, path, folder_path, words; absent when the class has no such field (or no
  // value).
  virtual tscommon::SortValue info_value(std::string_view field);

  // Whether reading this file's digests reads other File objects that a scan may also hold; the
  // digests of such files are never read on two threads at once.
  virtual bool digests_read_other_files() const { return false; }

  // Each mode's file class gives the display record; the base throws std::logic_error.
  virtual DisplayInfo get_display_info(const Group& group, bool delta);
  virtual std::string class_name() const { return "File"; }
  // "<File /path>" for logs.
  std::string repr() const;

protected:
  // Reads one field (and whatever comes with it). Derived classes call the base for fields they
  // do not know. Errors propagate to the lazy reading, which logs them.
  virtual void _read_info(std::string_view field);
  virtual std::vector<std::string> info_fields() const;
  virtual std::pair<std::int64_t, std::int64_t> _get_sha256partial_offset_and_size() const;
  // Runs _read_info for `field` unless `is_read` already holds, logging what it raises.
  void read_field(std::string_view field, bool is_read);

  std::optional<std::int64_t> size_;
  std::optional<double> mtime_;
  std::optional<Digest> sha256_;
  std::optional<Digest> sha256partial_;
  std::optional<FileStamp> stamp_;

private:
  tscommon::Path path_;
};

// A whole folder in a folder scan: its size sums its tree, its digests digest its items' digests
// (sub-folders and files sorted by path). A folder with an item that could not be listed, queried
// or digested has no digest, so that it never looks like another.
class Folder : public File {
public:
  explicit Folder(tscommon::Path path) : File(std::move(path)) {}

  // Not a symbolic link, and a directory.
  static bool can_handle(const tscommon::Path& path);
  static bool can_handle(const tscommon::Path& path, const EntryStat& stat);

  // Sub-folders (no symbolic links), as objects of this folder's class, in listing order; listed
  // once, or given by the walk that found them (set_items).
  const std::vector<std::shared_ptr<Folder>>& subfolders();
  // What a walk listed of this folder, so that it is never listed again: its sub-folders, its
  // regular files, and whether an entry could not be queried.
  void set_items(std::vector<std::shared_ptr<Folder>> subfolders, std::vector<FilePtr> files,
                 bool incomplete);
  std::string class_name() const override { return "Folder"; }
  // A folder's digests read its sub-folders', which the walk hands out too.
  bool digests_read_other_files() const override { return true; }

protected:
  void _read_info(std::string_view field) override;
  virtual std::shared_ptr<Folder> make_subfolder(tscommon::Path path) const;

private:
  struct Items {
    std::vector<std::shared_ptr<Folder>> subfolders;
    std::vector<FilePtr> files;
    // An entry could not be queried, or the folder could not be read to its end.
    bool incomplete = false;
  };
  Items& items();

  std::optional<Items> items_;
};

// A file class as the walks and get_file see it: its name, its test and its factory.
struct FileClass {
  std::string name;
  bool (*can_handle)(const tscommon::Path&, const EntryStat&);
  std::shared_ptr<File> (*make)(tscommon::Path);
};

FileClass file_class();   // core::File
FileClass folder_class(); // core::Folder

// The first class that accepts the path makes its object; null when none does. With the walk's
// status of a regular file, the object keeps its size and time (set_stat), so no second status
// query is made.
std::shared_ptr<File> get_file(const tscommon::Path& path, const std::vector<FileClass>& classes);
std::shared_ptr<File> get_file(const tscommon::Path& path, const EntryStat& stat,
                               const std::vector<FileClass>& classes);
// get_file for each child, in listing order; InvalidPath when the folder cannot be listed.
std::vector<std::shared_ptr<File>> get_files(const tscommon::Path& folder,
                                             const std::vector<FileClass>& classes);

} // namespace core
