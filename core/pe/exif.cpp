#include "core/pe/exif.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "core/pe/exif_tags.h"
#include "tscommon/fd.h"
#include "tscommon/log.h"

namespace core::pe {
namespace {

namespace log = tscommon::log;
using Bytes = std::span<const unsigned char>;

constexpr std::size_t HEADER_SIZE = 12;
constexpr std::size_t SEARCH_SIZE = 4096;
constexpr std::string_view EXIF_ID = "Exif";
constexpr std::uint16_t EXIF_POINTER = 34665;
constexpr std::uint16_t GPS_POINTER = 34853;
constexpr std::uint16_t INTEROPERABILITY_POINTER = 40965;
// Bytes of one element, by TIFF type 1 to 10.
constexpr std::array<std::size_t, 11> ELEMENT_SIZE = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8};
// Numbers decoded from one file at most (a fraction counts as two). The TIFF data of a JPEG
// segment holds at most 65527 bytes, and values that lie within it without overlapping cannot
// exceed this; but entries may claim up to MAX_COUNT values each past the end of the data (where
// they read as zeros), and a few kilobytes of such entries would otherwise make the reader
// allocate gigabytes.
constexpr std::size_t MAX_DECODED_VALUES = std::size_t{1} << 16;

// The bytes of `bytes` from `pos` on, at most `length` of them: those that exist.
Bytes take(Bytes bytes, std::uint64_t pos, std::size_t length) {
  if (pos >= bytes.size())
    return {};
  const std::size_t start = static_cast<std::size_t>(pos);
  return bytes.subspan(start, std::min(length, bytes.size() - start));
}

// Combines the bytes that exist of a `length`-byte number; a missing tail simply contributes
// nothing, which is what a read past the end of the data gives.
std::int64_t number(Bytes available, std::size_t length, bool is_signed, bool little_endian) {
  std::uint64_t value = 0;
  if (little_endian) {
    for (std::size_t i = available.size(); i-- > 0;)
      value = (value << 8) | available[i];
  } else {
    for (unsigned char byte : available)
      value = (value << 8) | byte;
  }
  const std::size_t bits = length * 8;
  if (is_signed && available.size() == length && bits < 64 && ((value >> (bits - 1)) & 1))
    return static_cast<std::int64_t>(value) - (std::int64_t{1} << bits);
  return static_cast<std::int64_t>(value);
}

std::size_t pread_all(int fd, unsigned char* out, std::size_t length, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < length) {
    ssize_t got = ::pread(fd, out + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR)
        continue;
      throw std::system_error(errno, std::generic_category(), "reading EXIF data");
    }
    if (got == 0)
      break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// Random access to the TIFF data, offsets counting from its byte-order mark.
class TiffData {
public:
  virtual ~TiffData() = default;
  // The bytes [offset, offset + length) that exist; valid until the next read.
  virtual Bytes read(std::uint64_t offset, std::size_t length) = 0;
};

class BufferData final : public TiffData {
public:
  explicit BufferData(Bytes bytes) : bytes_(bytes) {}
  Bytes read(std::uint64_t offset, std::size_t length) override {
    return take(bytes_, offset, length);
  }

private:
  Bytes bytes_;
};

// The rest of a file, read piece by piece: a segment with a broken length gives the whole rest of
// the file as TIFF data, which need not fit in memory.
class FileData final : public TiffData {
public:
  FileData(int fd, std::uint64_t start, std::uint64_t size) : fd_(fd), start_(start), size_(size) {}
  Bytes read(std::uint64_t offset, std::size_t length) override {
    if (offset >= size_)
      return {};
    length = static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset));
    scratch_.resize(length);
    scratch_.resize(pread_all(fd_, scratch_.data(), length, start_ + offset));
    return scratch_;
  }

private:
  int fd_;
  std::uint64_t start_;
  std::uint64_t size_;
  std::vector<unsigned char> scratch_;
};

struct Header {
  // Byte 4 and 5: the segment length, big-endian as JPEG stores it.
  unsigned length_high = 0;
  unsigned length_low = 0;
  // File position of the TIFF data.
  std::uint64_t tiff_start = 0;
};

bool holds_at(Bytes bytes, std::size_t pos, std::string_view text) {
  return pos + text.size() <= bytes.size() &&
         std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                    [](char c, unsigned char b) { return static_cast<unsigned char>(c) == b; });
}

// `start` holds at least the file's first HEADER_SIZE + SEARCH_SIZE bytes, or all of a shorter
// file. Absent when there is no EXIF identifier: most pictures have none, and scans read them on
// every core, where exceptions would queue up for the unwinder's lock.
std::optional<Header> locate_header(Bytes start) {
  const Bytes first = take(start, 0, HEADER_SIZE);
  static constexpr std::array<unsigned char, 4> APP1_START = {0xFF, 0xD8, 0xFF, 0xE1};
  if (first.size() >= 4 && std::equal(APP1_START.begin(), APP1_START.end(), first.begin()) &&
      holds_at(first, 6, EXIF_ID))
    return Header{first[4], first[5], HEADER_SIZE};
  // A JFIF or other segment comes first: the identifier is searched in the next bytes.
  const Bytes next = take(start, HEADER_SIZE, SEARCH_SIZE);
  auto found =
      std::search(next.begin(), next.end(), EXIF_ID.begin(), EXIF_ID.end(),
                  [](unsigned char b, char c) { return b == static_cast<unsigned char>(c); });
  if (found == next.end())
    return std::nullopt;
  const auto p = static_cast<std::size_t>(found - next.begin());
  if (p < 6)
    throw ExifError("Exif header truncated");
  return Header{next[p - 2], next[p - 1], HEADER_SIZE + p + 6};
}

Header header_or_throw(const std::optional<Header>& header) {
  if (!header)
    throw ExifError("Not an Exif file");
  return *header;
}

// A directory entry before its values are decoded.
struct RawEntry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  // Where the values start in the TIFF data: in the entry itself when they fit in 4 bytes.
  std::uint64_t values_at = 0;
};

class DirectoryWalker {
public:
  DirectoryWalker(TiffData& data, bool little_endian) : data_(data), little_(little_endian) {}

  std::int64_t read_number(std::uint64_t offset, std::size_t length) {
    return number(data_.read(offset, length), length, false, little_);
  }

  // The entries of the directory at `offset`; none when it was walked already (a directory
  // pointing at another one that was read would otherwise be read twice), or when one entry
  // claims more than MAX_COUNT values (then the directory is taken as corrupt).
  std::vector<RawEntry> read_directory(std::int64_t offset) {
    if (offset < 0 || std::find(visited_.begin(), visited_.end(), offset) != visited_.end())
      return {};
    visited_.push_back(offset);
    const auto d = static_cast<std::uint64_t>(offset);
    const auto count = static_cast<std::size_t>(read_number(d, 2));
    log::debug("Entries for IFD %lld: %zu", static_cast<long long>(offset), count);
    const Bytes block = data_.read(d + 2, 12 * count);
    std::vector<RawEntry> entries;
    // Entries past the end of the data read as all zeros, type 0, which is skipped: only those
    // that start within the data need a look.
    const std::size_t present = std::min(count, (block.size() + 11) / 12);
    for (std::size_t i = 0; i < present; ++i) {
      const std::size_t at = 12 * i;
      auto field = [&](std::size_t pos, std::size_t length) {
        return number(take(block, at + pos, length), length, false, little_);
      };
      RawEntry entry;
      entry.tag = static_cast<std::uint16_t>(field(0, 2));
      entry.type = static_cast<std::uint16_t>(field(2, 2));
      if (entry.type < 1 || entry.type > 10)
        continue;
      entry.count = static_cast<std::uint32_t>(field(4, 4));
      if (entry.count > MAX_COUNT) {
        log::debug("Probably corrupt. Aborting.");
        return {};
      }
      const std::size_t size = std::size_t{entry.count} * ELEMENT_SIZE[entry.type];
      entry.values_at = size <= 4 ? d + 2 + at + 8 : static_cast<std::uint64_t>(field(8, 4));
      entries.push_back(entry);
    }
    return entries;
  }

  // The entry's values; absent once the file has given all the values it may.
  std::optional<ExifValue> decode(const RawEntry& entry) {
    const std::size_t cost =
        std::size_t{entry.count} * (entry.type == 5 || entry.type == 10 ? 2 : 1);
    if (decoded_ + cost > MAX_DECODED_VALUES) {
      log::debug("Too many values for tag %u. Skipping.", static_cast<unsigned>(entry.tag));
      return std::nullopt;
    }
    decoded_ += cost;
    const std::size_t size = ELEMENT_SIZE[entry.type];
    const bool is_signed =
        entry.type == 6 || entry.type == 8 || entry.type == 9 || entry.type == 10;
    if (entry.type == 2) {
      // The terminating NUL is dropped; each byte is one Latin-1 character.
      const Bytes bytes = data_.read(entry.values_at, entry.count > 0 ? entry.count - 1 : 0);
      std::string text;
      text.reserve(bytes.size());
      for (unsigned char byte : bytes) {
        if (byte < 0x80) {
          text += static_cast<char>(byte);
        } else {
          text += static_cast<char>(0xC0 | (byte >> 6));
          text += static_cast<char>(0x80 | (byte & 0x3F));
        }
      }
      return text;
    }
    const Bytes bytes = data_.read(entry.values_at, std::size_t{entry.count} * size);
    if (entry.type == 5 || entry.type == 10) {
      // Values past the end of the data are 0: only those that start within it are decoded.
      std::vector<Fraction> fractions(entry.count);
      for (std::size_t k = 0; k < std::min<std::size_t>(entry.count, (bytes.size() + 7) / 8); ++k) {
        fractions[k].numerator = number(take(bytes, 8 * k, 4), 4, is_signed, little_);
        fractions[k].denominator = number(take(bytes, 8 * k + 4, 4), 4, is_signed, little_);
      }
      return fractions;
    }
    std::vector<std::int64_t> numbers(entry.count);
    for (std::size_t k = 0;
         k < std::min<std::size_t>(entry.count, (bytes.size() + size - 1) / size); ++k)
      numbers[k] = number(take(bytes, size * k, size), size, is_signed, little_);
    return numbers;
  }

private:
  TiffData& data_;
  bool little_;
  std::vector<std::int64_t> visited_;
  std::size_t decoded_ = 0;
};

class FieldReader {
public:
  explicit FieldReader(TiffData& data) : data_(data) {}

  ExifFields read() {
    const Bytes mark = data_.read(0, 1);
    if (mark.empty() || (mark[0] != 'I' && mark[0] != 'M'))
      throw ExifError("Unknown byte order in Exif data");
    const bool little = mark[0] == 'I';
    log::debug("%s format", little ? "Intel" : "Motorola");
    DirectoryWalker walker(data_, little);
    const std::int64_t ifd = walker.read_number(4, 4);
    log::debug("IFD at offset %lld", static_cast<long long>(ifd));

    std::int64_t exif_offset = 0;
    std::int64_t gps_offset = 0;
    for (const RawEntry& entry : walker.read_directory(ifd)) {
      if (entry.tag == EXIF_POINTER)
        take_offset(walker, entry, exif_offset);
      else if (entry.tag == GPS_POINTER)
        take_offset(walker, entry, gps_offset);
      else
        add(walker, entry);
    }
    if (exif_offset != 0) {
      log::debug("Exif SubIFD at offset %lld:", static_cast<long long>(exif_offset));
      std::int64_t interoperability_offset = 0;
      for (const RawEntry& entry : walker.read_directory(exif_offset)) {
        if (entry.tag == INTEROPERABILITY_POINTER)
          take_offset(walker, entry, interoperability_offset);
        else
          add(walker, entry);
      }
      if (interoperability_offset != 0) {
        log::debug("Exif Interoperability SubSubIFD at offset %lld:",
                   static_cast<long long>(interoperability_offset));
        for (const RawEntry& entry : walker.read_directory(interoperability_offset))
          add(walker, entry);
      }
    }
    if (gps_offset != 0) {
      log::debug("GPS SubIFD at offset %lld:", static_cast<long long>(gps_offset));
      for (const RawEntry& entry : walker.read_directory(gps_offset))
        add(walker, entry);
    }
    return std::move(fields_);
  }

private:
  // The first occurrence of a tag wins, so a later one is not even decoded.
  void add(DirectoryWalker& walker, const RawEntry& entry) {
    std::string key = exif_tag_name(entry.tag);
    if (fields_.contains(key))
      return;
    if (auto value = walker.decode(entry))
      fields_.emplace(std::move(key), std::move(*value));
  }

  // A pointer's first value; pointers that are not whole numbers lead nowhere. The first pointer
  // of its kind wins, as for the other tags.
  static void take_offset(DirectoryWalker& walker, const RawEntry& entry, std::int64_t& offset) {
    if (offset != 0)
      return;
    if (auto value = walker.decode(entry)) {
      if (auto* numbers = std::get_if<std::vector<std::int64_t>>(&*value);
          numbers && !numbers->empty())
        offset = numbers->front();
    }
  }

  TiffData& data_;
  ExifFields fields_;
};

// The TIFF data is the segment's length less the 8 bytes of the length and the identifier; a
// length below 8 leaves the rest of the file.
std::optional<std::uint64_t> tiff_length(const Header& header) {
  const unsigned length = header.length_high * 256 + header.length_low;
  log::debug("Exif header length: %u bytes", length);
  if (length < 8)
    return std::nullopt;
  return length - 8;
}

} // namespace

std::string Fraction::str() const {
  return std::to_string(numerator) + "/" + std::to_string(denominator);
}

ExifFields get_fields(std::span<const unsigned char> file) {
  const Header header = header_or_throw(locate_header(file));
  const Bytes rest = take(file, header.tiff_start, file.size());
  const auto length = tiff_length(header);
  BufferData data(length ? take(rest, 0, static_cast<std::size_t>(*length)) : rest);
  return FieldReader(data).read();
}

std::optional<ExifFields> find_fields(int fd) {
  std::vector<unsigned char> start(HEADER_SIZE + SEARCH_SIZE);
  start.resize(pread_all(fd, start.data(), start.size(), 0));
  const std::optional<Header> found = locate_header(start);
  if (!found)
    return std::nullopt;
  const Header& header = *found;
  if (const auto length = tiff_length(header)) {
    auto bytes = std::make_unique_for_overwrite<unsigned char[]>(static_cast<std::size_t>(*length));
    const std::size_t got =
        pread_all(fd, bytes.get(), static_cast<std::size_t>(*length), header.tiff_start);
    BufferData data(Bytes(bytes.get(), got));
    return FieldReader(data).read();
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    throw std::system_error(errno, std::generic_category(), "reading EXIF data");
  const auto file_size = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
  FileData data(fd, header.tiff_start,
                file_size > header.tiff_start ? file_size - header.tiff_start : 0);
  return FieldReader(data).read();
}

ExifFields get_fields(int fd) {
  std::optional<ExifFields> fields = find_fields(fd);
  if (!fields)
    throw ExifError("Not an Exif file");
  return std::move(*fields);
}

namespace {

tscommon::Fd open_for_exif(const tscommon::Path& path) {
  const std::string text = path.str();
  tscommon::Fd fd(::open(text.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0)
    throw std::system_error(errno, std::generic_category(), text);
  return fd;
}

} // namespace

ExifFields get_fields(const tscommon::Path& path) {
  return get_fields(open_for_exif(path).get());
}

std::optional<ExifFields> find_fields(const tscommon::Path& path) {
  return find_fields(open_for_exif(path).get());
}

} // namespace core::pe
