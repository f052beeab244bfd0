#include "tscommon/mo_catalogue.h"

#include "tscommon/fd.h"
#include "tscommon/log.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tscommon {

namespace {

constexpr std::uint32_t MAGIC = 0x950412de;
constexpr std::uint32_t MAGIC_SWAPPED = 0xde120495;
constexpr std::size_t HEADER_SIZE = 28;
// Catalogues are a few hundred kilobytes; anything far larger is not one of ours.
constexpr std::size_t MAX_FILE_SIZE = 64u << 20;
// Separates the context from the text in a key.
constexpr char CONTEXT_SEPARATOR = '\x04';

class Reader {
public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {
    if (bytes.size() < HEADER_SIZE)
      throw MoFormatError("shorter than a catalogue header");
    std::uint32_t magic = raw_word(0);
    if (magic == MAGIC_SWAPPED)
      swapped_ = true;
    else if (magic != MAGIC)
      throw MoFormatError("not a compiled message catalogue");
  }

  // The 32-bit word at `offset`; the caller has checked that it lies inside the file.
  std::uint32_t word(std::uint64_t offset) const {
    std::uint32_t value = raw_word(offset);
    return swapped_ ? __builtin_bswap32(value) : value;
  }

  std::size_t size() const { return bytes_.size(); }
  std::string_view bytes() const { return bytes_; }

private:
  std::uint32_t raw_word(std::uint64_t offset) const {
    std::uint32_t value;
    std::memcpy(&value, bytes_.data() + offset, sizeof value);
    return value;
  }

  std::string_view bytes_;
  bool swapped_ = false;
};

// A byte range [start, end) of the file that the catalogue claims for one purpose.
struct Span {
  std::uint64_t start;
  std::uint64_t end;
};

// The string that table entry `index` of the table at `table` describes, without its NUL.
std::string_view string_at(const Reader& reader, std::uint64_t table, std::uint32_t index,
                           std::vector<Span>& spans) {
  std::uint64_t entry = table + std::uint64_t{index} * 8;
  std::uint64_t length = reader.word(entry);
  std::uint64_t offset = reader.word(entry + 4);
  // The NUL after the string must be inside the file too; 64-bit sums cannot wrap here.
  if (offset + length >= reader.size())
    throw MoFormatError("a string lies past the end of the file");
  if (reader.bytes()[offset + length] != '\0')
    throw MoFormatError("a string is not terminated");
  spans.push_back({offset, offset + length + 1});
  return reader.bytes().substr(offset, length);
}

std::string_view first_part(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

std::string key_for(std::string_view text, std::optional<std::string_view> context) {
  if (!context)
    return std::string(text);
  std::string key(*context);
  key += CONTEXT_SEPARATOR;
  key += text;
  return key;
}

std::string read_whole(const Path& file) {
  std::string text = file.str();
  Fd fd(::open(text.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0)
    throw std::system_error(errno, std::generic_category(), text);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0)
    throw std::system_error(errno, std::generic_category(), text);
  if (!S_ISREG(st.st_mode))
    throw MoFormatError("not a regular file");
  if (static_cast<std::uint64_t>(st.st_size) > MAX_FILE_SIZE)
    throw MoFormatError("too large for a catalogue");
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      throw std::system_error(errno, std::generic_category(), text);
    if (got == 0)
      break;
    filled += static_cast<std::size_t>(got);
  }
  // A file that shrank while being read is as good as truncated.
  bytes.resize(filled);
  return bytes;
}

} // namespace

MoCatalogue MoCatalogue::parse(std::string_view bytes) {
  Reader reader(bytes);
  std::uint32_t major_revision = reader.word(4) >> 16;
  if (major_revision > 1)
    throw MoFormatError("unknown catalogue revision");
  std::uint32_t count = reader.word(8);
  std::uint64_t originals = reader.word(12);
  std::uint64_t translations = reader.word(16);
  std::uint64_t table_size = std::uint64_t{count} * 8;
  if (originals + table_size > bytes.size() || translations + table_size > bytes.size())
    throw MoFormatError("a string table lies past the end of the file");

  std::vector<Span> spans{{0, HEADER_SIZE},
                          {originals, originals + table_size},
                          {translations, translations + table_size}};
  std::vector<std::pair<std::string_view, std::string_view>> entries;
  entries.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string_view original = string_at(reader, originals, i, spans);
    std::string_view translation = string_at(reader, translations, i, spans);
    entries.emplace_back(original, translation);
  }
  // Each byte belongs to one thing at most; overlapping entries are a sign of a forged or
  // damaged file, not of a catalogue a tool wrote.
  std::erase_if(spans, [](const Span& span) { return span.start == span.end; });
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.start < b.start; });
  for (std::size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].start < spans[i - 1].end)
      throw MoFormatError("strings overlap");
  }

  MoCatalogue catalogue;
  for (const auto& [original, translation] : entries) {
    // The empty text keys the catalogue's own header, which is no translation.
    std::string_view key = first_part(original);
    std::string_view singular = first_part(translation);
    if (key.empty() || singular.empty())
      continue;
    catalogue.translations_.emplace(std::string(key), std::string(singular));
  }
  return catalogue;
}

std::optional<MoCatalogue> MoCatalogue::load(const Path& file) {
  try {
    return parse(read_whole(file));
  } catch (const std::system_error& e) {
    // A missing catalogue is the normal case of a language without translations.
    if (e.code() != std::errc::no_such_file_or_directory && e.code() != std::errc::not_a_directory)
      log::warning("Cannot read the catalogue %s: %s", file.str().c_str(), e.what());
  } catch (const MoFormatError& e) {
    log::warning("Ignoring the damaged catalogue %s: %s", file.str().c_str(), e.what());
  }
  return std::nullopt;
}

const std::string* MoCatalogue::find(std::string_view text,
                                     std::optional<std::string_view> context) const {
  auto it = context ? translations_.find(key_for(text, context)) : translations_.find(text);
  return it == translations_.end() ? nullptr : &it->second;
}

std::string MoCatalogue::translate(std::string_view text,
                                   std::optional<std::string_view> context) const {
  const std::string* translation = find(text, context);
  return translation ? *translation : std::string(text);
}

} // namespace tscommon
