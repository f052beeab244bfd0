#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/selection/already_there_error.h"
#include "core/selection/markable.h"
#include "tscommon/path.h"
#include "tscommon/regex.h"

namespace pugi {
class xml_document;
}

namespace core {

using RegexPtr = std::shared_ptr<const tscommon::Regex>;
using RegexList = std::vector<RegexPtr>;

// The enabled expressions of an exclusion list, compiled. All three lists are empty when no
// expression is enabled.
struct ExcludePatterns {
  // Every enabled expression, for folder names.
  RegexList folders;
  // Enabled expressions without a path separator, for file names.
  RegexList files;
  // Enabled expressions with a path separator, for full paths.
  RegexList paths;
  // The same expressions one by one. In union mode the lists above hold one combined pattern;
  // when it hits the matching limits on a text, these tell which expression did, and decide.
  RegexList folders_each;
  RegexList files_each;
  RegexList paths_each;
};

class ForbiddenExpressionError : public std::invalid_argument {
public:
  ForbiddenExpressionError() : std::invalid_argument("Forbidden (dangerous) expression.") {}
};

// What a fresh list holds, enabled, in the order restore_defaults adds them.
inline constexpr std::array<std::string_view, 6> DEFAULT_EXCLUDE_REGEXES = {
    R"(^thumbs\.db$)", R"(^desktop\.ini$)",   R"(^\.DS_Store$)",
    R"(^\.Trash\-.*)", R"(^\$Recycle\.Bin$)", R"(^\..*)",
};

// Expressions that would exclude all or nearly all files; add refuses them, and the empty one.
inline constexpr std::array<std::string_view, 5> FORBIDDEN_EXCLUDE_REGEXES = {
    R"(.*)", R"(\/.*)", R"(.*\/.*)", R"(.*\\\\.*)", R"(.*\..*)",
};

struct ExcludeEntry {
  std::string regex;
  // Null when the text does not compile; `error` then says why.
  RegexPtr compiled;
  std::optional<std::string> error;

  bool compilable() const { return compiled != nullptr; }
};

// The user's exclusion expressions, newest first, each enabled (marked, by its text) or not. Only
// an expression that compiles can be enabled. Patterns match at the start of the tested text,
// case-sensitively. An expression holding a path separator is tested against full paths, the
// others against names.
//
// In union mode the enabled expressions are tested as one combined pattern; otherwise one by one.
// The pattern lists are rebuilt on first use after a change of the enabled set, so reading them
// from the scan thread is fine while nothing changes the list.
class ExcludeList : public Markable<std::string> {
public:
  explicit ExcludeList(bool union_regex = true);
  ~ExcludeList() override = default;
  // The index points into the entries: a copy would point into the original.
  ExcludeList(const ExcludeList&) = delete;
  ExcludeList& operator=(const ExcludeList&) = delete;

  // Yields (enabled, expression) in display order.
  class const_iterator {
  public:
    const_iterator(const ExcludeList* owner, std::list<ExcludeEntry>::const_iterator it)
        : owner_(owner), it_(it) {}
    std::pair<bool, const std::string&> operator*() const {
      return {owner_->is_marked(it_->regex), it_->regex};
    }
    const_iterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return it_ == other.it_; }

  private:
    const ExcludeList* owner_;
    std::list<ExcludeEntry>::const_iterator it_;
  };
  const_iterator begin() const { return {this, entries_.begin()}; }
  const_iterator end() const { return {this, entries_.end()}; }

  std::size_t size() const { return entries_.size(); }
  // Whether an entry has this text, enabled or not.
  bool contains(const std::string& regex) const { return index_.contains(regex); }
  // The entry of that text; std::out_of_range when there is none.
  const ExcludeEntry& operator[](const std::string& regex) const;
  bool union_regex() const { return union_regex_; }

  // Null when the expression did not compile or is not listed.
  RegexPtr get_compiled(const std::string& regex) const;
  // Whether the expression is listed and compiled.
  bool is_markable(const std::string& regex) const { return _is_markable(regex); }
  // The compile error; absent when the expression compiled or is not listed.
  std::optional<std::string> error(const std::string& regex) const;

  // Adds a disabled entry at the top. Throws AlreadyThereError, ForbiddenExpressionError, or
  // tscommon::RegexError unless `forced` (the entry is then kept with its error).
  void add(const std::string& regex, bool forced = false);
  // Removes the entry with its mark; nothing for a text that is not listed.
  virtual void remove(const std::string& regex);
  // Gives the entry a new text in the same place; it stays enabled when it was and the new text
  // compiles. An entry that already held the new text gives way.
  void rename(const std::string& regex, const std::string& newregex);
  // Enables the defaults (adding the missing ones at the top) and disables everything else.
  void restore_defaults();

  // The compiled patterns of the enabled expressions, rebuilt after a change. Call it on the thread
  // that owns the list; the snapshot it answers never changes, so a walk on another thread may
  // keep reading it while the list changes.
  std::shared_ptr<const ExcludePatterns> patterns();

  // A document that cannot be read or parsed (a missing file included) logs a warning and restores
  // the defaults. Entries are added to the current ones.
  void load_from_xml(const tscommon::Path& infile);
  void load_from_xml(std::istream& infile);
  // Throws std::system_error (path) or std::ios_base::failure (stream) when writing fails.
  void save_to_xml(const tscommon::Path& outfile) const;
  void save_to_xml(std::ostream& outfile) const;
  std::string to_xml() const;

protected:
  // Raises the lookup error for a text that is not listed.
  [[noreturn]] virtual void missing_key(const std::string& regex) const;

  bool _is_markable(const std::string& regex) const override;
  std::size_t _get_markable_count() const override;
  void _did_mark(const std::string& regex) override;
  void _did_unmark(const std::string& regex) override;

private:
  struct CompileResult {
    RegexPtr compiled;
    std::optional<std::string> error;
  };
  // Compiles once per text and keeps the pattern; failures are retried at every call. Throws
  // tscommon::RegexError when `raise`.
  CompileResult compile(const std::string& regex, bool raise);
  const ExcludeEntry* find(const std::string& regex) const;
  ExcludePatterns build_patterns() const;
  void load_document(const pugi::xml_document& document);

  bool union_regex_;
  // Display order: newest first.
  std::list<ExcludeEntry> entries_;
  std::unordered_map<std::string, std::list<ExcludeEntry>::iterator> index_;
  std::unordered_map<std::string, RegexPtr> compiled_cache_;
  // Per-expression mode: patterns of the enabled expressions, kept in step by the mark hooks.
  RegexList active_;

  // Null after a change, until patterns() is asked again.
  std::shared_ptr<const ExcludePatterns> patterns_;
};

// The form the application uses: per-expression by default, and strict about unknown texts
// (lookup and remove raise std::out_of_range).
class ExcludeDict : public ExcludeList {
public:
  explicit ExcludeDict(bool union_regex = false) : ExcludeList(union_regex) {}
  void remove(const std::string& regex) override;

protected:
  [[noreturn]] void missing_key(const std::string& regex) const override;
};

// Whether an expression is meant for full paths: it holds the path separator ("/", or on Windows
// an escaped backslash).
bool has_path_separator(std::string_view regex);

} // namespace core
