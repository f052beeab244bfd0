/*
 * Holds the exclusion expressions in a list, with an index from text to list node, and turns the
 * enabled ones into the pattern lists that a folder walk tests. Changes to entries or marks drop
 * the cached patterns_, and the next patterns() call builds a new set, from the marks in union
 * mode or from active_, which the mark hooks fill, otherwise. Loading runs through add and then
 * mark, or through restore_defaults when the document cannot be parsed. Entries and index must
 * change together, because the index stores iterators into the list.
 */
#include "core/selection/exclude_list.h"

#include "core/selection/xml_file.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <pugixml.hpp>

#include "tscommon/atomic_file.h"
#include "tscommon/log.h"
#include "tscommon/platform.h"
#include "tscommon/xml_writer.h"

namespace core {
namespace {

// Compares exact text, so a default that was renamed counts as the user's own: restore_defaults
// disables it and adds the original again.
bool is_default(const std::string& regex) {
  return std::find(DEFAULT_EXCLUDE_REGEXES.begin(), DEFAULT_EXCLUDE_REGEXES.end(), regex) !=
         DEFAULT_EXCLUDE_REGEXES.end();
}

// The empty expression matches at the start of every name: it would exclude everything.
bool is_forbidden(const std::string& regex) {
  return regex.empty() ||
         std::find(FORBIDDEN_EXCLUDE_REGEXES.begin(), FORBIDDEN_EXCLUDE_REGEXES.end(), regex) !=
             FORBIDDEN_EXCLUDE_REGEXES.end();
}

// One anchored pattern standing for all of `entries`. Each expression is wrapped in its own group
// so that an inline option or a comment in one cannot leak into the next; when even that does not
// compile (an unterminated \Q, say), the expressions are tested one by one instead.
RegexList union_of(const std::vector<const ExcludeEntry*>& entries) {
  // Without this, the joined text would be empty, and an empty pattern matches every name.
  if (entries.empty())
    return {};
  // Hands out the entry's own pattern object, which also stands in the matching "_each" list.
  // FolderWalk::any_matches looks for that same pointer there to see that a limit hit needs no
  // second, one-by-one test.
  if (entries.size() == 1)
    return {entries.front()->compiled};
  std::string joined;
  for (const ExcludeEntry* entry : entries) {
    if (!joined.empty())
      joined += '|';
    // For example, ^\..* and ^desktop\.ini$ become (?:^\..*)|(?:^desktop\.ini$).
    joined += "(?:";
    joined += entry->regex;
    joined += ')';
  }
  try {
    return {std::make_shared<const tscommon::Regex>(joined, tscommon::Regex::anchored)};
  } catch (const tscommon::RegexError& e) {
    tscommon::log::warning(
        "Could not combine the exclusion expressions (%s); testing them one by one", e.what());
    RegexList separate;
    for (const ExcludeEntry* entry : entries)
      separate.push_back(entry->compiled);
    return separate;
  }
}

} // namespace

bool has_path_separator(std::string_view regex) {
  // The literal is two backslash characters, the regex form of one real backslash. A single one,
  // as in \.txt, is only an escape and leaves the expression a name pattern.
  if constexpr (tscommon::ISWINDOWS)
    return regex.find("\\\\") != std::string_view::npos;
  else
    return regex.find('/') != std::string_view::npos;
}

ExcludeList::ExcludeList(bool union_regex) : union_regex_(union_regex) {}

const ExcludeEntry* ExcludeList::find(const std::string& regex) const {
  auto it = index_.find(regex);
  return it == index_.end() ? nullptr : &*it->second;
}

const ExcludeEntry& ExcludeList::operator[](const std::string& regex) const {
  const ExcludeEntry* entry = find(regex);
  // missing_key does not return, so the dereference below is reached only with an entry. Being
  // virtual, it lets a subclass choose the message.
  if (!entry)
    missing_key(regex);
  return *entry;
}

void ExcludeList::missing_key(const std::string& regex) const {
  throw std::out_of_range("Key " + regex + " is not in exclusion list.");
}

RegexPtr ExcludeList::get_compiled(const std::string& regex) const {
  const ExcludeEntry* entry = find(regex);
  return entry ? entry->compiled : nullptr;
}

std::optional<std::string> ExcludeList::error(const std::string& regex) const {
  const ExcludeEntry* entry = find(regex);
  return entry ? entry->error : std::nullopt;
}

ExcludeList::CompileResult ExcludeList::compile(const std::string& regex, bool raise) {
  if (auto it = compiled_cache_.find(regex); it != compiled_cache_.end())
    return {it->second, std::nullopt};
  try {
    auto compiled = std::make_shared<const tscommon::Regex>(regex, tscommon::Regex::anchored);
    // Only successes are cached. The cache is separate from the entries, so removing an expression
    // and adding it again reuses its pattern.
    compiled_cache_.emplace(regex, compiled);
    return {compiled, std::nullopt};
  } catch (const tscommon::RegexError& e) {
    if (raise)
      throw;
    return {nullptr, std::string(e.what())};
  }
}

void ExcludeList::add(const std::string& regex, bool forced) {
  if (contains(regex))
    throw AlreadyThereError("Expression is already in excluded list.");
  if (is_forbidden(regex))
    throw ForbiddenExpressionError();
  // Compiled before the list is touched: when an unforced add throws here, entries and index are
  // as they were.
  auto [compiled, error] = compile(regex, /*raise=*/!forced);
  entries_.push_front({regex, std::move(compiled), std::move(error)});
  // List iterators stay valid while other entries come and go, which is what lets the index keep
  // them.
  index_[regex] = entries_.begin();
  patterns_.reset();
}

void ExcludeList::remove(const std::string& regex) {
  auto it = index_.find(regex);
  if (it == index_.end())
    return;
  entries_.erase(it->second);
  index_.erase(it);
  _remove_mark_flag(regex);
  patterns_.reset();
}

void ExcludeList::rename(const std::string& regex, const std::string& newregex) {
  if (regex == newregex)
    return;
  auto it = index_.find(regex);
  if (it == index_.end())
    return;
  // Read first, because the mark of the old text is removed further down.
  const bool was_marked = is_marked(regex);
  auto [compiled, error] = compile(newregex, /*raise=*/false);
  // An entry that already holds the new text gives way, keeping its mark for the renamed entry.
  if (auto other = index_.find(newregex); other != index_.end()) {
    entries_.erase(other->second);
    index_.erase(other);
  }
  // The list iterator is copied out because erasing the index element destroys it. The node itself
  // is reused, so the entry keeps its place in the display order.
  auto entry = it->second;
  index_.erase(it);
  *entry = {newregex, std::move(compiled), std::move(error)};
  index_[newregex] = entry;
  _remove_mark_flag(regex);
  // Renaming an enabled entry to text that does not compile, such as "(", keeps the entry with its
  // error but leaves it disabled.
  if (was_marked && entry->compilable())
    mark(newregex);
  patterns_.reset();
}

void ExcludeList::restore_defaults() {
  std::vector<std::string> others;
  for (const ExcludeEntry& entry : entries_) {
    if (!is_default(entry.regex))
      others.push_back(entry.regex);
  }
  for (const std::string& regex : others)
    unmark(regex);
  // Each add goes to the top, so a fresh list ends up showing the defaults in reverse: ^\..* first
  // and ^thumbs\.db$ last. Defaults already listed keep their place and are only enabled.
  for (std::string_view text : DEFAULT_EXCLUDE_REGEXES) {
    std::string regex(text);
    if (!contains(regex))
      add(regex);
    mark(regex);
  }
}

bool ExcludeList::_is_markable(const std::string& regex) const {
  const ExcludeEntry* entry = find(regex);
  return entry && entry->compilable();
}

std::size_t ExcludeList::_get_markable_count() const {
  // Uses the same test as _is_markable, so entries that failed to compile do not count.
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(), [](const ExcludeEntry& e) { return e.compilable(); }));
}

void ExcludeList::_did_mark(const std::string& regex) {
  patterns_.reset();
  // Union mode leaves active_ empty, since build_patterns reads the marks directly. In the other
  // mode active_ follows the order of marking, not the display order.
  if (union_regex_)
    return;
  if (const ExcludeEntry* entry = find(regex); entry && entry->compilable())
    active_.push_back(entry->compiled);
}

void ExcludeList::_did_unmark(const std::string& regex) {
  patterns_.reset();
  if (union_regex_)
    return;
  std::erase_if(active_, [&](const RegexPtr& pattern) { return pattern->pattern() == regex; });
}

ExcludePatterns ExcludeList::build_patterns() const {
  ExcludePatterns built;
  if (union_regex_) {
    // With ^\..* and ^/tmp/x enabled on Linux, folders gets one pattern combining both, files gets
    // only the first and paths only the second, while folders_each holds the two separately.
    std::vector<const ExcludeEntry*> all, files, paths;
    for (const ExcludeEntry& entry : entries_) {
      if (!is_marked(entry.regex))
        continue;
      all.push_back(&entry);
      (has_path_separator(entry.regex) ? paths : files).push_back(&entry);
    }
    built.folders = union_of(all);
    built.files = union_of(files);
    built.paths = union_of(paths);
    const auto compiled = [](const std::vector<const ExcludeEntry*>& entries) {
      RegexList each;
      for (const ExcludeEntry* entry : entries)
        each.push_back(entry->compiled);
      return each;
    };
    built.folders_each = compiled(all);
    built.files_each = compiled(files);
    built.paths_each = compiled(paths);
  } else {
    built.folders = active_;
    for (const RegexPtr& pattern : active_)
      (has_path_separator(pattern->pattern()) ? built.paths : built.files).push_back(pattern);
    // Here the tested patterns are already single expressions, so both sets share the same
    // pointers and a limit hit can be put down to its expression at once.
    built.folders_each = built.folders;
    built.files_each = built.files;
    built.paths_each = built.paths;
  }
  return built;
}

std::shared_ptr<const ExcludePatterns> ExcludeList::patterns() {
  // A reset drops only this list's reference: a walk holding the earlier set keeps it alive, and a
  // new set is a new object.
  if (!patterns_)
    patterns_ = std::make_shared<const ExcludePatterns>(build_patterns());
  return patterns_;
}

std::string ExcludeList::to_xml() const {
  tscommon::XmlWriter writer;
  writer.open("exclude_list");
  // Oldest first, so that a reader adding each at the top gets the display order back.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    writer.open("exclude", {{"regex", it->regex}, {"marked", is_marked(it->regex) ? "y" : "n"}});
    writer.close();
  }
  return writer.finish();
}

void ExcludeList::save_to_xml(const tscommon::Path& outfile) const {
  tscommon::write_file_atomically(outfile, to_xml());
}

void ExcludeList::save_to_xml(std::ostream& outfile) const {
  outfile << to_xml();
  // Buffered output may fail only when it is flushed, so the state is tested afterwards.
  outfile.flush();
  if (!outfile)
    throw std::ios_base::failure("Could not write the exclusion list");
}

void ExcludeList::load_document(const pugi::xml_document& document) {
  std::vector<std::string> marked;
  for (pugi::xml_node node : document.document_element().children("exclude")) {
    std::string regex = node.attribute("regex").value();
    // pugixml gives an empty string for a missing attribute, so a node without a regex is skipped
    // here, with no log message.
    if (regex.empty())
      continue;
    try {
      // Forced, so that a saved expression which does not compile stays listed with its error
      // instead of ending the load.
      add(regex, /*forced=*/true);
    } catch (const AlreadyThereError&) {
      tscommon::log::error("Regex \"%s\" loaded from XML was already present in the list.",
                           regex.c_str());
      // The first occurrence wins: the mark of a repeated expression is not read either.
      continue;
    } catch (const ForbiddenExpressionError&) {
      tscommon::log::warning("Forbidden (dangerous) regex \"%s\" in XML was skipped.",
                             regex.c_str());
      continue;
    }
    // Any value but "y", or none, leaves the entry disabled. The text is moved away here, so this
    // must remain its last use in the loop.
    if (std::string_view(node.attribute("marked").value()) == "y")
      marked.push_back(std::move(regex));
  }
  for (const std::string& regex : marked)
    mark(regex);
}

void ExcludeList::load_from_xml(const tscommon::Path& infile) {
  pugi::xml_document document;
  pugi::xml_parse_result result = load_xml_file(infile, document);
  if (!result) {
    tscommon::log::warning("Error while loading %s: %s", infile.str().c_str(),
                           result.description());
    // This also disables the other expressions already in the list, whereas a successful load
    // leaves their marks alone.
    restore_defaults();
    return;
  }
  load_document(document);
}

void ExcludeList::load_from_xml(std::istream& infile) {
  pugi::xml_document document;
  pugi::xml_parse_result result = document.load(infile);
  if (!result) {
    tscommon::log::warning("Error while loading %s: %s", "stream", result.description());
    restore_defaults();
    return;
  }
  load_document(document);
}

void ExcludeDict::remove(const std::string& regex) {
  // The base class ignores an unknown text, so it has to be caught before the call.
  if (!contains(regex))
    missing_key(regex);
  ExcludeList::remove(regex);
}

void ExcludeDict::missing_key(const std::string& regex) const {
  throw std::out_of_range(regex);
}

} // namespace core
