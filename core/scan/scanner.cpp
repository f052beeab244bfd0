#include "core/scan/scanner.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <utf8proc.h>

#include "core/files/digest_cache.h"
#include "core/grouping/get_groups.h"
#include "core/matching/contents_matcher.h"
#include "core/matching/word_matching.h"
#include "core/matching/words.h"
#include "core/scan/word_classes.h"
#include "core/text/text.h"
#include "tscommon/log.h"
#include "tscommon/regex.h"
#include "tscommon/translation.h"
#include "tscommon/util.h"

namespace core {

namespace {

namespace log = tscommon::log;
using tscommon::Path;

// Decodes one code point; a byte that begins no valid sequence stands for itself, so that names
// that are not UTF-8 still compare by their bytes.
utf8proc_ssize_t next_code_point(std::string_view text, size_t pos, utf8proc_int32_t& cp) {
  auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + pos),
                            static_cast<utf8proc_ssize_t>(text.size() - pos), &cp);
  if (n > 0)
    return n;
  cp = -1;
  return 1;
}

// White space as users' names hold it: the ASCII blanks and every Unicode space or separator.
bool is_space(utf8proc_int32_t cp) {
  if (cp < 0)
    return false;
  const utf8proc_property_t* prop = utf8proc_get_property(cp);
  return prop->category == UTF8PROC_CATEGORY_ZS || prop->bidi_class == UTF8PROC_BIDI_CLASS_WS ||
         prop->bidi_class == UTF8PROC_BIDI_CLASS_B || prop->bidi_class == UTF8PROC_BIDI_CLASS_S;
}

std::string_view strip(std::string_view text) {
  size_t begin = text.size();
  size_t end = 0;
  for (size_t pos = 0; pos < text.size();) {
    utf8proc_int32_t cp;
    auto n = next_code_point(text, pos, cp);
    if (!is_space(cp)) {
      begin = std::min(begin, pos);
      end = pos + static_cast<size_t>(n);
    }
    pos += static_cast<size_t>(n);
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

// Compiled once for the whole process; matching from several threads is safe.
const tscommon::Regex& digit_ending() {
  static const tscommon::Regex pattern(DIGIT_ENDING_PATTERN, tscommon::Regex::anchored);
  return pattern;
}

// Whether `name` is `base` followed by a number ("song 2", "song (2)", "song[12] live").
bool is_same_with_digit(std::string_view name, std::string_view base) {
  // Equal names, the most common kind among duplicates, leave no number to match.
  if (name.size() == base.size() || !name.starts_with(base))
    return false;
  return digit_ending().matches(strip(name.substr(base.size())));
}

std::string lower_base_name(const File& file) {
  return to_lower(tscommon::rem_file_ext(file.name()));
}

// Whether the two paths are one file on disk; a failed status query counts as the same file,
// since the path is then of no use to the scan anyway.
bool same_file_or_unknown(const Path& a, const Path& b) {
  try {
    struct stat sa = a.stat();
    struct stat sb = b.stat();
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  } catch (const std::system_error&) {
    return true;
  }
}

// The hash of the path's lower-case form, made in `buffer`. Most paths are ASCII, whose
// lower-case form is made in place without decoding; equal lower-case forms hash equal either way.
std::size_t lower_case_hash(const Path& path, std::string& buffer) {
  buffer.clear();
  path.append_to(buffer);
  for (char& c : buffer) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      buffer = to_lower(buffer);
      break;
    }
    if (byte >= 'A' && byte <= 'Z')
      c = static_cast<char>(byte - 'A' + 'a');
  }
  return std::hash<std::string>()(buffer);
}

// Drops the second listing of a file reached through two forms of a path that differ only in
// case, as on case-insensitive file systems. Paths that differ in more than case are never
// compared. Two such forms name one inode: when the walk gave every file its inode, only files of
// one inode are compared as text; otherwise only those whose lower-case forms hash alike. Either
// way a large scan makes no lower-case copy of each of its paths.
std::vector<FilePtr> remove_repeated_paths(const std::vector<FilePtr>& files) {
  const bool by_inode = std::all_of(files.begin(), files.end(),
                                    [](const FilePtr& file) { return file->has_stamp(); });
  using Key = std::pair<std::uint64_t, std::uint64_t>;
  std::vector<std::pair<Key, std::size_t>> keys;
  keys.reserve(files.size());
  std::string buffer;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (by_inode) {
      const FileStamp stamp = *files[i]->stamp();
      keys.push_back({{stamp.device, stamp.inode}, i});
    } else {
      keys.push_back({{lower_case_hash(files[i]->path(), buffer), 0}, i});
    }
  }
  std::sort(keys.begin(), keys.end());
  std::vector<bool> dropped(files.size(), false);
  for (std::size_t run = 0; run < keys.size();) {
    std::size_t end = run + 1;
    while (end < keys.size() && keys[end].first == keys[run].first)
      ++end;
    // The files of a run, in their order: each is dropped when it is the first file of its
    // lower-case form reached by another path.
    std::unordered_map<std::string, const File*> seen;
    for (std::size_t k = run; end - run > 1 && k < end; ++k) {
      const FilePtr& file = files[keys[k].second];
      auto [it, inserted] = seen.try_emplace(to_lower(file->path().str()), file.get());
      if (!inserted && same_file_or_unknown(file->path(), it->second->path()))
        dropped[keys[k].second] = true;
    }
    run = end;
  }
  std::vector<FilePtr> kept;
  kept.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!dropped[i])
      kept.push_back(files[i]);
  }
  return kept;
}

// The scans that match files by their contents (a folder's contents are its tree's).
bool is_contents_scan(ScanType type) {
  return type == ScanType::Contents || type == ScanType::Folders;
}

// In a folder scan, the folders of the classes that lie inside another folder of the classes:
// already covered by their parent. A parent sorts before everything under it, so each path is
// nested exactly when it lies under the last path that was not.
std::unordered_set<Path> nested_folders(const std::vector<ContentsClass>& classes) {
  std::vector<const Path*> paths;
  for (const ContentsClass& members : classes) {
    for (const FilePtr& file : members)
      paths.push_back(&file->path());
  }
  std::sort(paths.begin(), paths.end(), [](const Path* a, const Path* b) { return *a < *b; });
  std::unordered_set<Path> nested;
  const Path* top = paths.front();
  for (auto it = paths.begin() + 1; it != paths.end(); ++it) {
    if (top->contains(**it))
      nested.insert(**it);
    else
      top = *it;
  }
  return nested;
}

// The scans that match files by the words of their names or tags.
bool is_word_scan(ScanType type) {
  switch (type) {
  case ScanType::Filename:
  case ScanType::Fields:
  case ScanType::FieldsNoOrder:
  case ScanType::Tag:
    return true;
  case ScanType::Folders:
  case ScanType::Contents:
  case ScanType::FuzzyBlock:
  case ScanType::ExifTimestamp:
    return false;
  }
  return false;
}

} // namespace

std::vector<ScanOption> Scanner::get_scan_options() const {
  throw std::logic_error("the base scanner has no scan options");
}

std::vector<GroupPtr> Scanner::get_dupe_groups(const std::vector<FilePtr>& files,
                                               const IgnoreList* ignore_list, tscommon::Job& j) {
  // The digest cache is purged against the walked files on a thread of its own while repeated
  // paths go, the sizes are read and the files sorted by size; nothing here writes what the purge
  // reads.
  std::future<std::unique_ptr<DigestCache>> cache;
  if (_groups_equal_contents() && digest_cache_path) {
    cache = std::async(std::launch::async, [&files, path = *digest_cache_path,
                                            loading = std::move(loading_cache_)]() mutable {
      std::unique_ptr<DigestCache> opened =
          loading.valid() ? loading.get() : DigestCache::load(path);
      if (opened && !opened->purge(files))
        opened.reset();
      return opened;
    });
  }
  std::vector<FilePtr> unique_files = remove_repeated_paths(files);
  log::info("Getting matches. Scan type: %d", static_cast<int>(scan_type));
  discarded_file_count_ = 0;
  left_out_file_count_ = 0;
  word_classes_.reset();
  if (_groups_equal_contents())
    return contents_groups(std::move(unique_files), ignore_list, j, std::move(cache));
  std::vector<Match> matches = _getmatches(std::move(unique_files), j);
  if (word_classes_) {
    j.set_progress(100, tscommon::tr("Almost done! Fiddling with results..."));
    return finish(group_word_classes(ignore_list));
  }
  log::info("Found %zu matches", matches.size());
  j.set_progress(100, tscommon::tr("Almost done! Fiddling with results..."));

  if (!mix_file_kind) {
    std::erase_if(matches,
                  [](const Match& m) { return m.first->extension() != m.second->extension(); });
  }
  // A file is in many matches: ask the disk once per file.
  std::unordered_map<const File*, bool> exists;
  auto still_exists = [&](const FilePtr& file) {
    auto [it, inserted] = exists.try_emplace(file.get(), false);
    if (inserted)
      it->second = file->path().exists();
    return it->second;
  };
  std::erase_if(matches,
                [&](const Match& m) { return !still_exists(m.first) || !still_exists(m.second); });
  std::erase_if(matches, [](const Match& m) { return m.first->is_ref && m.second->is_ref; });
  if (ignore_list && !ignore_list->empty()) {
    std::unordered_map<const File*, std::string> texts;
    auto text_of = [&](const FilePtr& file) -> const std::string& {
      auto [it, inserted] = texts.try_emplace(file.get());
      if (inserted)
        it->second = file->path().str();
      return it->second;
    };
    std::erase_if(matches, [&](const Match& m) {
      return ignore_list->AreIgnored(text_of(m.first), text_of(m.second));
    });
  }

  // Only name and tag scans count the files that matched yet ended in no group; a subclass may
  // hand them match records of its own.
  std::unordered_set<const File*> matched_files;
  if (is_word_scan(scan_type)) {
    for (const Match& m : matches) {
      matched_files.insert(m.first.get());
      matched_files.insert(m.second.get());
    }
  }
  log::info("Grouping matches");
  std::vector<GroupPtr> groups = get_groups(matches);
  if (!matched_files.empty()) {
    size_t grouped = 0;
    for (const GroupPtr& group : groups)
      grouped += group->size();
    discarded_file_count_ = matched_files.size() - grouped;
  }
  return finish(std::move(groups));
}

std::vector<GroupPtr> Scanner::finish(std::vector<GroupPtr> groups) const {
  std::erase_if(groups, [](const GroupPtr& group) {
    return std::all_of(group->begin(), group->end(), [](const FilePtr& f) { return f->is_ref; });
  });
  log::info("Created %zu groups", groups.size());

  const KeyFunc key = [this](File& file) { return _key_func(file); };
  const TieBreaker tie_breaker = [this](File& candidate, File& other) {
    return _tie_breaker(candidate, other);
  };
  for (const GroupPtr& group : groups)
    group->prioritize(key, tie_breaker);
  return groups;
}

void Scanner::open_cache_ahead() {
  if (digest_cache_path && _groups_equal_contents())
    loading_cache_ = std::async(std::launch::async,
                                [path = *digest_cache_path] { return DigestCache::load(path); });
}

bool Scanner::_groups_equal_contents() const {
  return is_contents_scan(scan_type);
}

std::unique_ptr<tscommon::Job> Scanner::read_sizes(std::vector<FilePtr>& files,
                                                   tscommon::Job& j) const {
  std::unique_ptr<tscommon::Job> size_job = j.start_subjob({2, 8});
  // Kept from the one pass, so that a file that cannot be read warns once, not twice.
  std::vector<std::int64_t> sizes;
  sizes.reserve(files.size());
  // The walk's status gave most sizes: a hundred steps of progress are plenty.
  size_job->iter_with_progress(
      files, [&sizes](const FilePtr& file) { sizes.push_back(file->size()); },
      tscommon::tr("Read size of %d/%d files").c_str(),
      std::max(1, static_cast<int>(files.size() / 100)));
  if (size_threshold != 0) {
    std::vector<FilePtr> kept;
    for (size_t i = 0; i < files.size(); ++i) {
      if (sizes[i] >= size_threshold)
        kept.push_back(std::move(files[i]));
    }
    files = std::move(kept);
  }
  return size_job;
}

std::vector<GroupPtr> Scanner::contents_groups(std::vector<FilePtr> files,
                                               const IgnoreList* ignore_list, tscommon::Job& j,
                                               std::future<std::unique_ptr<DigestCache>> cache) {
  std::unique_ptr<tscommon::Job> job = read_sizes(files, j);
  std::unique_ptr<DigestCache> opened;
  std::vector<ContentsClass> classes = get_contents_classes(files, *job, [&] {
    if (cache.valid())
      opened = cache.get();
    return opened.get();
  });
  opened.reset();
  size_t match_count = 0;
  for (const ContentsClass& members : classes)
    match_count += class_match_count(members);
  log::info("Found %zu matches", match_count);
  j.set_progress(100, tscommon::tr("Almost done! Fiddling with results..."));

  std::unordered_set<Path> nested;
  if (scan_type == ScanType::Folders && !classes.empty())
    nested = nested_folders(classes);
  // The classes hold only files that the matcher found unchanged, so still there, after their
  // digests were known.
  std::vector<ContentsClass> parts;
  for (ContentsClass& members : classes) {
    if (mix_file_kind) {
      parts.push_back(std::move(members));
      continue;
    }
    std::vector<std::pair<std::string, ContentsClass>> by_extension;
    for (FilePtr& file : members) {
      std::string extension = file->extension();
      auto it = std::find_if(by_extension.begin(), by_extension.end(),
                             [&](const auto& part) { return part.first == extension; });
      if (it == by_extension.end())
        it = by_extension.insert(by_extension.end(), {std::move(extension), {}});
      it->second.push_back(std::move(file));
    }
    for (auto& part : by_extension)
      parts.push_back(std::move(part.second));
  }
  std::erase_if(parts, [](const ContentsClass& part) {
    return part.size() < 2 ||
           std::all_of(part.begin(), part.end(), [](const FilePtr& f) { return f->is_ref; });
  });

  const bool ignoring = ignore_list && !ignore_list->empty();
  std::vector<bool> has_ignored_pair(parts.size(), false);
  if (ignoring) {
    std::unordered_map<std::string, size_t> part_of;
    for (size_t p = 0; p < parts.size(); ++p) {
      for (const FilePtr& file : parts[p])
        part_of.emplace(file->path().str(), p);
    }
    for (const auto& [first, second] : *ignore_list) {
      auto a = part_of.find(std::string(first));
      if (a == part_of.end())
        continue;
      auto b = part_of.find(std::string(second));
      if (b != part_of.end() && a->second == b->second)
        has_ignored_pair[a->second] = true;
    }
  }

  log::info("Grouping matches");
  std::vector<GroupPtr> groups;
  for (size_t p = 0; p < parts.size(); ++p) {
    const ContentsClass& part = parts[p];
    const auto refs =
        std::count_if(part.begin(), part.end(), [](const FilePtr& f) { return f->is_ref; });
    const auto nested_count = std::count_if(
        part.begin(), part.end(), [&](const FilePtr& f) { return nested.contains(f->path()); });
    if (refs < 2 && nested_count < 2 && !has_ignored_pair[p]) {
      groups.push_back(Group::of_equals(part, 100));
      continue;
    }
    std::vector<Match> matches;
    append_class_matches(part, matches);
    std::erase_if(matches, [&](const Match& m) {
      return (nested.contains(m.first->path()) && nested.contains(m.second->path())) ||
             (ignoring && ignore_list->AreIgnored(m.first->path().str(), m.second->path().str()));
    });
    for (GroupPtr& group : get_groups(matches))
      groups.push_back(std::move(group));
  }
  return finish(std::move(groups));
}

std::vector<Match> Scanner::_getmatches(std::vector<FilePtr> files, tscommon::Job& j) {
  if (is_word_scan(scan_type)) {
    match_word_classes(std::move(files), j);
    return {};
  }
  if (!is_contents_scan(scan_type))
    throw std::invalid_argument("Invalid scan type");
  std::unique_ptr<tscommon::Job> rest = read_sizes(files, j);
  return getmatches_by_contents(files, *rest);
}

Words Scanner::read_words(File& file) const {
  switch (scan_type) {
  case ScanType::Filename:
    return getwords(tscommon::rem_file_ext(file.name()));
  case ScanType::Fields:
  case ScanType::FieldsNoOrder:
    return getfields(tscommon::rem_file_ext(file.name()));
  case ScanType::Tag: {
    FieldList fields;
    for (std::string_view tag : SCANNABLE_TAGS) {
      if (scanned_tags.contains(tag))
        fields.push_back(getwords(_tag_text(file, tag)));
    }
    return fields;
  }
  case ScanType::Folders:
  case ScanType::Contents:
  case ScanType::FuzzyBlock:
  case ScanType::ExifTimestamp:
    break;
  }
  throw std::logic_error("read_words outside a word scan");
}

tscommon::SortValue Scanner::_key_func(File& file) const {
  return tscommon::SortValue(-file.size());
}

bool Scanner::_tie_breaker(File& candidate, File& other) const {
  const std::string candidate_name = lower_base_name(candidate);
  const std::string other_name = lower_base_name(other);
  if (other_name.find("copy") != std::string::npos)
    return false;
  if (candidate_name.find("copy") != std::string::npos)
    return true;
  if (is_same_with_digit(other_name, candidate_name))
    return false;
  if (is_same_with_digit(candidate_name, other_name))
    return true;
  return other.path().size() > candidate.path().size();
}

std::string Scanner::_tag_text(File&, std::string_view) const {
  return {};
}

} // namespace core
