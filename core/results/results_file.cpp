#include "core/results/results_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <variant>

#include <pugixml.hpp>

#include "core/matching/word_matching.h"
#include "core/matching/words.h"
#include "core/results/results.h"
#include "tscommon/atomic_file.h"
#include "tscommon/conflict.h"
#include "tscommon/log.h"
#include "tscommon/translation.h"
#include "tscommon/util.h"
#include "tscommon/xml_writer.h"

namespace core {

namespace {

// Where each file of a group stands, for the matches that name files by position. Kept between
// groups so that its buffer is reused.
class Positions {
public:
  void assign(const std::vector<FilePtr>& files) {
    entries_.clear();
    for (std::size_t i = 0; i < files.size(); ++i)
      entries_.emplace_back(files[i].get(), static_cast<int>(i));
    std::sort(entries_.begin(), entries_.end());
  }
  std::optional<int> find(const File* file) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), std::make_pair(file, INT_MIN));
    if (it == entries_.end() || it->first != file)
      return std::nullopt;
    return it->second;
  }

private:
  std::vector<std::pair<const File*, int>> entries_;
};

// The words joined by ",", fields flattened.
std::string joined_words(const File& file) {
  std::string joined;
  if (!file.words)
    return joined;
  bool first = true;
  auto add = [&](const WordList& words) {
    for (const std::string& word : words) {
      if (!first)
        joined += ',';
      first = false;
      joined += word;
    }
  };
  if (const auto* words = std::get_if<WordList>(&*file.words)) {
    add(*words);
  } else {
    for (const WordList& field : std::get<FieldList>(*file.words))
      add(field);
  }
  return joined;
}

// The conflicted name beside `destination` when the destination is a folder or may not be
// written; absent for any other failure.
std::optional<tscommon::Path> name_beside(const tscommon::Path& destination, int error) {
  if (error != EISDIR && error != EACCES && error != EPERM)
    return std::nullopt;
  const tscommon::Path folder = destination.size() > 1 ? destination.parent() : tscommon::Path(".");
  std::vector<std::string> names;
  for (const tscommon::Path& entry : folder.listdir())
    names.emplace_back(entry.name());
  return folder / tscommon::Path(tscommon::get_conflicted_name(names, destination.name()));
}

// Writes atomically, except that a folder or a file we may not write is not replaced: a user who
// made an old results file read-only keeps it.
void write_results(const tscommon::Path& destination, std::string_view document) {
  const std::string text = destination.str();
  if (destination.isdir())
    throw std::system_error(EISDIR, std::generic_category(), text);
  if (destination.isfile() && ::access(text.c_str(), W_OK) != 0 && errno == EACCES)
    throw std::system_error(EACCES, std::generic_category(), text);
  tscommon::write_file_atomically(destination, document);
}

// What the walk over the document keeps of its elements, so that the document can go before the
// files are made: its nodes take several times what the files they name take, and pages of them
// left between the files would stay with the process. Texts point into the buffer parsed in place.
struct StoredFile {
  // Null when missing.
  const char* path;
  const char* words;
  bool is_ref;
  bool marked;
};

struct StoredMatch {
  std::optional<int> first;
  std::optional<int> second;
  std::optional<int> percentage;
};

// A group element: the file and match elements below it, at any depth, in document order. A
// group nested in another shares its elements with it.
struct StoredGroup {
  std::uint32_t files_begin = 0;
  std::uint32_t files_end = 0;
  std::uint32_t matches_begin = 0;
  std::uint32_t matches_end = 0;
  // Still open where a damage cut the document short.
  bool cut = false;
};

struct StoredDocument {
  std::vector<StoredGroup> groups;
  std::vector<StoredFile> files;
  std::vector<StoredMatch> matches;
};

// After a parse error the document holds what came before the damage, and the elements still
// open there (the last element and its ancestors) hold cut pieces: a path cut short may name
// another file.
std::set<pugi::xml_node> open_groups(const pugi::xml_document& doc) {
  pugi::xml_node last = doc;
  while (last.last_child())
    last = last.last_child();
  std::set<pugi::xml_node> open;
  for (pugi::xml_node node = last; node; node = node.parent()) {
    if (std::strcmp(node.name(), "group") == 0)
      open.insert(node);
  }
  return open;
}

struct FileContents {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
};

// The bytes of a regular file, read once; absent when it is something else or cannot be read: a
// folder in the file's place would make a reader ask for a buffer of absurd size.
std::optional<FileContents> read_contents(const tscommon::Path& path) {
  if (!path.isfile())
    return std::nullopt;
  const int fd = ::open(path.str().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  std::optional<FileContents> contents;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const auto size = static_cast<std::size_t>(st.st_size);
    FileContents read_so_far{std::make_unique_for_overwrite<char[]>(size), 0};
    bool failed = false;
    // A file that shrinks meanwhile gives what it still holds, as a file cut short would.
    while (read_so_far.size < size) {
      const ssize_t got =
          ::read(fd, read_so_far.data.get() + read_so_far.size, size - read_so_far.size);
      if (got < 0 && errno == EINTR)
        continue;
      if (got <= 0) {
        failed = got < 0;
        break;
      }
      read_so_far.size += static_cast<std::size_t>(got);
    }
    if (!failed)
      contents = std::move(read_so_far);
  }
  ::close(fd);
  return contents;
}

std::string failure_text(const tscommon::Path& source, const pugi::xml_parse_result& parsed) {
  if (parsed.status == pugi::status_file_not_found) {
    if (source.isdir())
      return tscommon::tr("This is a folder, not a results file.");
    if (!source.exists())
      return tscommon::tr("The file does not exist.");
    if (!source.isfile())
      return tscommon::tr("This is not a regular file.");
    return tscommon::tr("The file cannot be read.");
  }
  return tscommon::tr(parsed.description());
}

// The values of the named attributes of an element, read in one pass over its attributes; a
// missing one is null, and of a repeated one the first counts. The names are tried from the one
// at the attribute's own place: files we wrote hold them in that order.
template <std::size_t N>
std::array<const char*, N> attributes_of(pugi::xml_node element,
                                         const std::array<const char*, N>& names) {
  std::array<const char*, N> values{};
  std::size_t place = 0;
  for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
       attribute = attribute.next_attribute(), ++place) {
    const char* name = attribute.name();
    for (std::size_t tried = 0; tried < N; ++tried) {
      const std::size_t i = (place + tried) % N;
      if (!values[i] && std::strcmp(name, names[i]) == 0) {
        values[i] = attribute.value();
        break;
      }
    }
  }
  return values;
}

std::optional<int> whole_number(const char* text) {
  if (!text)
    return std::nullopt;
  // Positions and percentages as we write them: a few digits, read without the general parser.
  int plain = 0;
  std::size_t digits = 0;
  for (; digits < 9 && text[digits] >= '0' && text[digits] <= '9'; ++digits)
    plain = plain * 10 + (text[digits] - '0');
  if (digits > 0 && text[digits] == '\0')
    return plain;
  const std::optional<std::int64_t> value = tscommon::parse_whole_number(text);
  if (!value || *value < INT_MIN || *value > INT_MAX)
    return std::nullopt;
  return static_cast<int>(*value);
}

bool is_yes(const char* text) {
  return text && std::strcmp(text, "y") == 0;
}

WordList split_words(std::string_view text) {
  WordList words;
  // One allocation for the list: a large file sets the words of every file it names.
  words.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1);
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    words.emplace_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos)
      return words;
    start = comma + 1;
  }
}

// The group, file and match elements of the document, walked once without recursion: a damaged
// or hostile file may nest deeper than the stack goes. Files and matches outside any group are
// not results.
StoredDocument store_document(const pugi::xml_document& doc, bool damaged) {
  const std::set<pugi::xml_node> open = damaged ? open_groups(doc) : std::set<pugi::xml_node>{};
  StoredDocument stored;
  // The groups whose elements are being walked, innermost last.
  std::vector<std::pair<std::size_t, pugi::xml_node>> enclosing;
  auto enter = [&](pugi::xml_node node) {
    if (node.type() != pugi::node_element)
      return;
    const char* name = node.name();
    if (std::strcmp(name, "group") == 0) {
      enclosing.emplace_back(stored.groups.size(), node);
      stored.groups.push_back({static_cast<std::uint32_t>(stored.files.size()), 0,
                               static_cast<std::uint32_t>(stored.matches.size()), 0,
                               open.contains(node)});
    } else if (enclosing.empty()) {
      return;
    } else if (std::strcmp(name, "file") == 0) {
      static constexpr std::array<const char*, 4> names{"path", "words", "is_ref", "marked"};
      const auto [path, words, is_ref, marked] = attributes_of(node, names);
      stored.files.push_back({path, words, is_yes(is_ref), is_yes(marked)});
    } else if (std::strcmp(name, "match") == 0) {
      static constexpr std::array<const char*, 3> names{"first", "second", "percentage"};
      const auto [first, second, percentage] = attributes_of(node, names);
      stored.matches.push_back(
          {whole_number(first), whole_number(second), whole_number(percentage)});
    }
  };
  auto leave = [&](pugi::xml_node node) {
    if (enclosing.empty() || enclosing.back().second != node)
      return;
    StoredGroup& group = stored.groups[enclosing.back().first];
    group.files_end = static_cast<std::uint32_t>(stored.files.size());
    group.matches_end = static_cast<std::uint32_t>(stored.matches.size());
    enclosing.pop_back();
  };
  pugi::xml_node node = doc.first_child();
  while (node) {
    enter(node);
    if (pugi::xml_node child = node.first_child()) {
      node = child;
      continue;
    }
    leave(node);
    while (!node.next_sibling()) {
      node = node.parent();
      if (node == doc)
        return stored;
      leave(node);
    }
    node = node.next_sibling();
  }
  return stored;
}

// An open-addressing index over a list of entries that its user keeps: each slot holds the
// position of an entry and the upper half of its hash, which settles most probes without touching
// the entry. Small slots in one block make a lookup one cache line and an insertion no allocation,
// where a node-based set allocates and chases a pointer per entry.
class ProbeIndex {
public:
  // The position of the entry equal to the one sought (`equal(position)`); when there is none,
  // `fresh` is recorded for it and answered. `hash_at(position)` gives the hash of a recorded
  // entry, for growing.
  template <class Equal, class HashAt>
  std::uint32_t find_or_add(std::uint64_t hash, std::uint32_t fresh, const Equal& equal,
                            const HashAt& hash_at) {
    if ((size_ + 1) * 4 > slots_.size() * 3)
      rehash(slots_.empty() ? 64 : slots_.size() * 2, hash_at);
    const std::size_t mask = slots_.size() - 1;
    const auto check = static_cast<std::uint32_t>(hash >> 32);
    std::size_t at = hash & mask;
    for (; slots_[at].entry != 0; at = (at + 1) & mask) {
      if (slots_[at].check == check && equal(slots_[at].entry - 1))
        return slots_[at].entry - 1;
    }
    slots_[at] = {check, fresh + 1};
    ++size_;
    return fresh;
  }

  // Starts bringing in the slot where the search for `hash` begins; a large index is a cache miss
  // per search, which a search made a little later then does not wait for.
  void prefetch(std::uint64_t hash) const {
    if (!slots_.empty())
      __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }

  template <class HashAt> void reserve(std::size_t count, const HashAt& hash_at) {
    if (count * 4 > slots_.size() * 3)
      rehash(std::bit_ceil(count * 4 / 3 + 1), hash_at);
  }

private:
  // `entry` is the position plus one; 0 marks a free slot.
  struct Slot {
    std::uint32_t check = 0;
    std::uint32_t entry = 0;
  };

  template <class HashAt> void rehash(std::size_t slot_count, const HashAt& hash_at) {
    std::vector<Slot> old(slot_count);
    old.swap(slots_);
    const std::size_t mask = slot_count - 1;
    for (const Slot& slot : old) {
      if (slot.entry == 0)
        continue;
      const std::uint64_t hash = hash_at(slot.entry - 1);
      std::size_t at = hash & mask;
      while (slots_[at].entry != 0)
        at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

// The directory entries read so far: a file counts once however its path is spelled, through a
// linked or mounted folder or with extra slashes. An entry is its folder's identity (device and
// inode) and its name; a path whose folder cannot be queried stands for itself. Every file of a
// large results file passes here: entry names view the stored path texts, which the document holds
// for as long as the set lives, and folder texts are kept once each in one block.
class EntrySet {
public:
  void reserve(std::size_t count) {
    entries_.reserve(count);
    index_.reserve(count, [this](std::uint32_t at) { return hash_of(entries_[at]); });
  }
  // False when the entry of `file`, read from the stored text `stored`, was seen before.
  bool insert(std::string_view stored, const File& file);
  // Prepares the insertion of the entry of a stored text a few files ahead.
  void prefetch(std::string_view stored);

private:
  struct Entry {
    const char* name;
    std::uint32_t name_size;
    std::uint32_t folder;
    bool operator==(const Entry& other) const {
      return folder == other.folder &&
             std::string_view(name, name_size) == std::string_view(other.name, other.name_size);
    }
  };
  struct Folder {
    std::uint32_t offset;
    std::uint32_t size;
    std::uint32_t id;
  };

  static std::uint64_t hash_of(const Entry& entry) {
    return std::hash<std::string_view>{}(std::string_view(entry.name, entry.name_size)) ^
           (std::uint64_t{entry.folder} * 0x9e3779b97f4a7c15ULL);
  }
  std::string_view text_of(const Folder& folder) const {
    return std::string_view(folder_texts_).substr(folder.offset, folder.size);
  }
  // The identity number of a folder text, one number per (device, inode).
  std::uint32_t folder_id(std::string_view folder);

  std::vector<Entry> entries_;
  ProbeIndex index_;
  std::string folder_texts_;
  std::vector<Folder> folders_;
  ProbeIndex folder_index_;
  std::map<std::pair<dev_t, ino_t>, std::uint32_t> identities_;
  std::uint32_t next_id_ = 0;
  // The texts of keys that do not come from the document.
  std::deque<std::string> owned_;
};

void EntrySet::prefetch(std::string_view stored) {
  const std::size_t slash = stored.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? stored : stored.substr(slash + 1);
  if (name.empty() || name == "." || name == "..")
    return;
  const std::string_view folder =
      slash == std::string_view::npos ? "." : stored.substr(0, slash + 1);
  index_.prefetch(
      hash_of({name.data(), static_cast<std::uint32_t>(name.size()), folder_id(folder)}));
}

bool EntrySet::insert(std::string_view stored, const File& file) {
  std::size_t slash = stored.rfind('/');
  std::string_view folder = slash == std::string_view::npos ? "." : stored.substr(0, slash + 1);
  std::string_view name = slash == std::string_view::npos ? stored : stored.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    // The stored text does not end in the entry's name: take the file's own path.
    const std::string& text = owned_.emplace_back(file.path().str());
    slash = text.rfind('/');
    const std::string_view whole(text);
    folder = slash == std::string::npos ? "." : whole.substr(0, slash + 1);
    name = slash == std::string::npos ? whole : whole.substr(slash + 1);
  }
  const Entry entry{name.data(), static_cast<std::uint32_t>(name.size()), folder_id(folder)};
  const auto fresh = static_cast<std::uint32_t>(entries_.size());
  const std::uint32_t at = index_.find_or_add(
      hash_of(entry), fresh, [&](std::uint32_t i) { return entries_[i] == entry; },
      [this](std::uint32_t i) { return hash_of(entries_[i]); });
  if (at != fresh)
    return false;
  entries_.push_back(entry);
  return true;
}

std::uint32_t EntrySet::folder_id(std::string_view folder) {
  auto hash_at = [this](std::uint32_t i) {
    return std::hash<std::string_view>{}(text_of(folders_[i]));
  };
  const auto fresh = static_cast<std::uint32_t>(folders_.size());
  const std::uint32_t at = folder_index_.find_or_add(
      std::hash<std::string_view>{}(folder), fresh,
      [&](std::uint32_t i) { return text_of(folders_[i]) == folder; }, hash_at);
  if (at != fresh)
    return folders_[at].id;
  std::uint32_t id = next_id_;
  struct stat st;
  if (::stat(std::string(folder).c_str(), &st) == 0)
    id = identities_.try_emplace({st.st_dev, st.st_ino}, next_id_).first->second;
  if (id == next_id_)
    ++next_id_;
  folders_.push_back({static_cast<std::uint32_t>(folder_texts_.size()),
                      static_cast<std::uint32_t>(folder.size()), id});
  folder_texts_ += folder;
  return id;
}

// Reads the groups of one document, keeping each file in one group at most: a damaged or edited
// file that names one file twice, by the same path or through a linked or mounted folder, must
// not make a file its own duplicate.
class GroupReader {
public:
  GroupReader(const FileFactory& get_file, const StoredDocument& stored)
      : get_file_(get_file), stored_(stored) {
    seen_.reserve(stored.files.size());
  }

  // Null when the element yields no file.
  GroupPtr read(const StoredGroup& element);

  // The files stored as marked, in document order.
  std::vector<FilePtr> to_mark;
  std::size_t skipped_files = 0;
  std::size_t repeated_files = 0;
  std::size_t dropped_matches = 0;
  std::size_t rematched_groups = 0;

private:
  // A match between two files read, by their positions.
  struct Pair {
    std::size_t first;
    std::size_t second;
    int percentage;
  };

  FilePtr read_file(const StoredFile& element);
  // Whether the files, in group order, are already references first and then by position.
  bool in_order(const Group& group) const;
  // Whether the matches are all at 100 % and join every file read: equal files, which are saved
  // with a few matches each rather than every pair. Equality holds for every pair then.
  bool equal_files();

  // How many files ahead the entry index is brought in: far enough for the memory to answer in
  // time, near enough that it is still cached when the file comes.
  static constexpr std::size_t PREFETCH_DISTANCE = 4;

  const FileFactory& get_file_;
  const StoredDocument& stored_;
  EntrySet seen_;
  // Buffers of the group being read. Positions count every file element, skipped ones included;
  // a skipped one is null.
  std::vector<FilePtr> by_position_;
  std::vector<FilePtr> files_;
  std::vector<Pair> valid_;
  std::vector<std::size_t> parent_;
  Positions positions_;
};

FilePtr GroupReader::read_file(const StoredFile& element) {
  const char* path = element.path;
  if (!path || *path == '\0') {
    ++skipped_files;
    tscommon::log::debug("Results file: a file element without a path skipped");
    return nullptr;
  }
  FilePtr file = get_file_(path);
  if (!file) {
    ++skipped_files;
    tscommon::log::debug("Results file: %s skipped (gone, not handled, or unreadable)", path);
    return nullptr;
  }
  if (!seen_.insert(path, *file)) {
    ++repeated_files;
    tscommon::log::debug("Results file: %s listed again, skipped", path);
    return nullptr;
  }
  file->words = split_words(element.words ? element.words : "");
  file->is_ref = element.is_ref;
  if (element.marked)
    to_mark.push_back(file);
  return file;
}

bool GroupReader::in_order(const Group& group) const {
  for (std::size_t i = 1; i < group.size(); ++i) {
    const File& before = *group[i - 1];
    const File& after = *group[i];
    if (before.is_ref != after.is_ref ? after.is_ref
                                      : positions_.find(&after) < positions_.find(&before))
      return false;
  }
  return true;
}

bool GroupReader::equal_files() {
  if (valid_.empty() || files_.size() < 2 ||
      std::any_of(valid_.begin(), valid_.end(), [](const Pair& m) { return m.percentage != 100; }))
    return false;
  parent_.resize(by_position_.size());
  std::iota(parent_.begin(), parent_.end(), std::size_t{0});
  auto root = [&](std::size_t i) {
    while (parent_[i] != i)
      i = parent_[i] = parent_[parent_[i]];
    return i;
  };
  std::size_t components = files_.size();
  for (const Pair& match : valid_) {
    const std::size_t a = root(match.first);
    const std::size_t b = root(match.second);
    if (a != b) {
      parent_[a] = b;
      --components;
    }
  }
  return components == 1;
}

GroupPtr GroupReader::read(const StoredGroup& element) {
  by_position_.clear();
  files_.clear();
  valid_.clear();
  for (std::uint32_t i = element.files_begin; i < element.files_end; ++i) {
    if (const std::size_t ahead = i + PREFETCH_DISTANCE;
        ahead < stored_.files.size() && stored_.files[ahead].path)
      seen_.prefetch(stored_.files[ahead].path);
    by_position_.push_back(read_file(stored_.files[i]));
    if (by_position_.back())
      files_.push_back(by_position_.back());
  }
  auto at = [&](std::optional<int> position) -> std::optional<std::size_t> {
    if (!position || *position < 0 || static_cast<std::size_t>(*position) >= by_position_.size() ||
        !by_position_[static_cast<std::size_t>(*position)])
      return std::nullopt;
    return static_cast<std::size_t>(*position);
  };
  for (std::uint32_t i = element.matches_begin; i < element.matches_end; ++i) {
    const StoredMatch& match = stored_.matches[i];
    const std::optional<std::size_t> first = at(match.first);
    const std::optional<std::size_t> second = at(match.second);
    if (!first || !second || *first == *second || !match.percentage) {
      ++dropped_matches;
      continue;
    }
    valid_.push_back({*first, *second, *match.percentage});
  }
  positions_.assign(files_);
  auto by_position = [&](File& file) -> tscommon::SortValue { return *positions_.find(&file); };
  if (equal_files()) {
    // The clique keeps the document's order and has nothing to discard: only references may
    // have to come first.
    GroupPtr group = Group::of_equals(files_, 100);
    if (!std::is_partitioned(files_.begin(), files_.end(),
                             [](const FilePtr& file) { return file->is_ref; }))
      group->prioritize(by_position);
    return group;
  }
  auto group = std::make_shared<Group>();
  for (const Pair& match : valid_)
    group->add_match({by_position_[match.first], by_position_[match.second], match.percentage});
  if (valid_.empty() && files_.size() >= 2) {
    ++rematched_groups;
    for (std::size_t i = 0; i < files_.size(); ++i) {
      for (std::size_t j = i + 1; j < files_.size(); ++j)
        group->add_match(get_match(files_[i], files_[j]));
    }
  }
  if (group->empty())
    return nullptr;
  // Releases what the group kept for files still to join, and matches of files that never did.
  group->discard_matches();
  if (!in_order(*group))
    group->prioritize(by_position);
  return group;
}

// Clears the filter in force; without one there is nothing to recalculate.
void clear_filter(Results& results) {
  if (!results.filters().empty())
    results.apply_filter({});
}

} // namespace

std::string format_results_xml(const std::vector<GroupPtr>& groups, const MarkTest& is_marked) {
  tscommon::XmlWriter writer;
  std::size_t members = 0;
  for (const GroupPtr& group : groups)
    members += group->size();
  // Near what a file element takes with a typical path, and a match element per file.
  writer.reserve(members * 200 + 64);
  Positions positions;
  writer.open("results");
  for (const GroupPtr& group : groups) {
    writer.open("group");
    for (const FilePtr& file : *group) {
      const std::string path = file->path().str();
      const std::string words = joined_words(*file);
      const bool marked = is_marked && is_marked(file);
      writer.open("file", {{"path", path},
                           {"words", words},
                           {"is_ref", file->is_ref ? "y" : "n"},
                           {"marked", marked ? "y" : "n"}});
      writer.close();
    }
    // Equal files: each one's match with the reference and with the next member, so that the
    // loader finds them joined even when one of them is gone, without a match for every pair.
    if (group->equals_percentage() == 100) {
      auto write_match = [&](std::size_t first, std::size_t second) {
        const std::string first_text = std::to_string(first);
        const std::string second_text = std::to_string(second);
        writer.open("match",
                    {{"first", first_text}, {"second", second_text}, {"percentage", "100"}});
        writer.close();
      };
      for (std::size_t i = 1; i < group->size(); ++i)
        write_match(0, i);
      for (std::size_t i = 2; i < group->size(); ++i)
        write_match(i - 1, i);
      writer.close();
      continue;
    }
    positions.assign(group->ordered());
    group->for_each_match([&](const Match& match) {
      // Matches offered by files that never joined the group have nobody to point at.
      const std::optional<int> first = positions.find(match.first.get());
      const std::optional<int> second = positions.find(match.second.get());
      if (!first || !second)
        return;
      const std::string first_text = std::to_string(*first);
      const std::string second_text = std::to_string(*second);
      const std::string percentage = std::to_string(match.percentage);
      writer.open("match",
                  {{"first", first_text}, {"second", second_text}, {"percentage", percentage}});
      writer.close();
    });
    writer.close();
  }
  return writer.finish();
}

tscommon::Path save_to_xml(Results& results, const tscommon::Path& destination) {
  clear_filter(results);
  const std::string document = format_results_xml(
      results.groups(), [&results](const FilePtr& file) { return results.is_marked(file); });
  tscommon::Path written = destination;
  try {
    write_results(destination, document);
  } catch (const std::system_error& e) {
    std::optional<tscommon::Path> beside = name_beside(destination, e.code().value());
    if (!beside)
      throw;
    tscommon::log::info("Could not write %s (%s); writing %s instead", destination.str().c_str(),
                        e.what(), beside->str().c_str());
    written = std::move(*beside);
    write_results(written, document);
  }
  results.set_modified(false);
  return written;
}

LoadedResults read_results_file(const tscommon::Path& source, const FileFactory& get_file,
                                tscommon::Job& j) {
  pugi::xml_document doc;
  std::optional<FileContents> contents = read_contents(source);
  pugi::xml_parse_result parsed;
  if (contents) {
    // The escapes and the whitespace rules of attribute values are all the reader needs; the
    // buffer is read once and parsed where it lies.
    const unsigned options =
        pugi::parse_minimal | pugi::parse_escapes | pugi::parse_wconv_attribute | pugi::parse_eol;
    parsed = doc.load_buffer_inplace(contents->data.get(), contents->size, options);
  } else {
    parsed.status = pugi::status_file_not_found;
  }
  StoredDocument stored = store_document(doc, !parsed);
  std::size_t cut_groups = 0;
  if (!parsed) {
    cut_groups = std::erase_if(stored.groups, [](const StoredGroup& group) { return group.cut; });
    if (stored.groups.empty())
      throw ResultsFileError(failure_text(source, parsed));
    tscommon::log::warning("Results file %s is damaged at byte %td (%s); reading what precedes it",
                           source.str().c_str(), parsed.offset, parsed.description());
  } else if (stored.groups.empty() && std::strcmp(doc.document_element().name(), "results") != 0) {
    throw ResultsFileError(tscommon::tr("This is not a results file."));
  }
  // A document in another encoding than UTF-8 was converted into a buffer of its own, which the
  // stored texts point into.
  const char* text = doc.document_element().name();
  if (contents && std::less_equal<>{}(contents->data.get(), text) &&
      std::less<>{}(text, contents->data.get() + contents->size))
    doc.reset();

  GroupReader reader(get_file, stored);
  LoadedResults loaded;
  loaded.groups.reserve(stored.groups.size());
  j.iter_with_progress(
      stored.groups,
      [&](const StoredGroup& element) {
        if (GroupPtr group = reader.read(element))
          loaded.groups.push_back(std::move(group));
      },
      nullptr, /*every=*/100);
  loaded.marked = std::move(reader.to_mark);
  if (reader.skipped_files + reader.repeated_files + reader.dropped_matches + cut_groups > 0)
    tscommon::log::warning(
        "Loaded %s: %zu files skipped (gone, not handled or unreadable), %zu listed more than "
        "once, %zu malformed matches dropped, %zu groups matched again by words, %zu groups cut "
        "short by damage",
        source.str().c_str(), reader.skipped_files, reader.repeated_files, reader.dropped_matches,
        reader.rematched_groups, cut_groups);
  return loaded;
}

void apply_loaded_results(Results& results, LoadedResults loaded) {
  results.set_groups(std::move(loaded.groups));
  for (const FilePtr& file : loaded.marked)
    results.mark(file);
  results.set_modified(false);
}

void load_from_xml(Results& results, const tscommon::Path& source, const FileFactory& get_file,
                   tscommon::Job& j) {
  clear_filter(results);
  apply_loaded_results(results, read_results_file(source, get_file, j));
}

} // namespace core
