#include "core/me/audio_bounds.h"

#include <aifffile.h>
#include <apefooter.h>
#include <apetag.h>
#include <audioproperties.h>
#include <flacfile.h>
#include <id3v2header.h>
#include <id3v2tag.h>
#include <modfilebase.h>
#include <mp4atom.h>
#include <mp4file.h>
#include <mpegfile.h>
#include <oggfile.h>
#include <tbytevector.h>
#include <tfile.h>
#include <wavfile.h>

#include <algorithm>

namespace core::me::detail {

namespace {

constexpr std::int64_t ID3V1_SIZE = 128;

// Bounds that lie inside the file, or nothing: a header that points past the end is not trusted.
std::optional<AudioBounds> within(std::int64_t begin, std::int64_t end, std::int64_t length) {
  if (begin < 0 || end < begin || end > length)
    return std::nullopt;
  return AudioBounds{begin, end - begin};
}

TagLib::ByteVector read_at(TagLib::File& file, std::int64_t offset, unsigned long size) {
  file.seek(static_cast<long>(offset));
  return file.readBlock(size);
}

std::int64_t uint_at(const TagLib::ByteVector& data, unsigned offset, unsigned size, bool msb) {
  return static_cast<std::int64_t>(data.toUInt(offset, size, msb));
}

std::optional<AudioBounds> mpeg_bounds(TagLib::MPEG::File& file) {
  const std::int64_t length = file.length();
  // Searched from the end of the ID3v2 tag, when there is one.
  const std::int64_t begin = file.firstFrameOffset();
  std::int64_t end = length;
  if (file.hasID3v1Tag())
    end -= ID3V1_SIZE;
  if (file.hasAPETag())
    end -= file.APETag()->footer()->completeTagSize();
  return within(begin, end, length);
}

std::optional<AudioBounds> flac_bounds(TagLib::FLAC::File& file) {
  const std::int64_t length = file.length();
  std::int64_t pos = file.hasID3v2Tag() ? file.ID3v2Tag()->header()->completeTagSize() : 0;
  pos = file.find("fLaC", static_cast<long>(pos));
  if (pos < 0)
    return std::nullopt;
  pos += 4;
  // Metadata blocks follow the marker; the one flagged last ends them, and the frames follow.
  for (bool last = false; !last;) {
    const TagLib::ByteVector header = read_at(file, pos, 4);
    if (header.size() < 4)
      return std::nullopt;
    last = (static_cast<unsigned char>(header[0]) & 0x80) != 0;
    pos += 4 + uint_at(header, 1, 3, /*msb=*/true);
    if (pos > length)
      return std::nullopt;
  }
  return within(pos, file.hasID3v1Tag() ? length - ID3V1_SIZE : length, length);
}

// How many header packets the codec of an Ogg stream has, from its first packet; absent for a
// codec not known here or one that does not say.
std::optional<std::int64_t> ogg_header_packets(const TagLib::ByteVector& first) {
  if (first.startsWith(TagLib::ByteVector("\x01vorbis", 7)))
    return 3;
  if (first.startsWith("OpusHead"))
    return 2;
  // The identification and comment packets, then as many as the header's extra_headers says.
  if (first.startsWith("Speex   ") && first.size() >= 72)
    return 2 + uint_at(first, 68, 4, /*msb=*/false);
  // The mapping packet, then as many metadata packets as it says (0 means it does not say).
  if (first.startsWith(TagLib::ByteVector("\x7f"
                                          "FLAC",
                                          5)) &&
      first.size() >= 9) {
    const std::int64_t metadata_packets = uint_at(first, 7, 2, /*msb=*/true);
    if (metadata_packets > 0)
      return 1 + metadata_packets;
  }
  return std::nullopt;
}

struct OggPage {
  std::int64_t serial = 0;
  // Header and lacing table, then the packet data.
  std::int64_t header_size = 0;
  std::int64_t data_size = 0;
  // Lacing values below 255 each end a packet.
  int packets_ended = 0;
  // The size of the first packet when this page ends it.
  std::int64_t first_packet_size = -1;
};

std::optional<OggPage> read_ogg_page(TagLib::File& file, std::int64_t offset) {
  const TagLib::ByteVector header = read_at(file, offset, 27);
  if (header.size() < 27 || !header.startsWith("OggS"))
    return std::nullopt;
  const unsigned segments = static_cast<unsigned char>(header[26]);
  const TagLib::ByteVector lacing = file.readBlock(segments);
  if (lacing.size() < segments)
    return std::nullopt;
  OggPage page;
  page.serial = uint_at(header, 14, 4, /*msb=*/false);
  page.header_size = 27 + segments;
  for (int i = 0; i < static_cast<int>(segments); ++i) {
    const auto value = static_cast<unsigned char>(lacing[i]);
    page.data_size += value;
    if (value < 255) {
      if (page.packets_ended == 0)
        page.first_packet_size = page.data_size;
      ++page.packets_ended;
    }
  }
  return page;
}

// Every codec mapped into Ogg starts its first audio packet on a fresh page after its header
// packets: the audio is that page and every page after it.
std::optional<AudioBounds> ogg_bounds(TagLib::Ogg::File& file) {
  const std::int64_t length = file.length();
  const std::int64_t start = file.find("OggS");
  if (start < 0)
    return std::nullopt;
  const std::optional<OggPage> first = read_ogg_page(file, start);
  // The first page holds the identification packet alone.
  if (!first || first->first_packet_size < 0)
    return std::nullopt;
  const std::optional<std::int64_t> headers = ogg_header_packets(read_at(
      file, start + first->header_size, static_cast<unsigned long>(first->first_packet_size)));
  if (!headers)
    return std::nullopt;
  std::int64_t packets = 0;
  for (std::int64_t pos = start; pos < length;) {
    const std::optional<OggPage> page = read_ogg_page(file, pos);
    // Another stream's page among the headers: not a plain audio stream.
    if (!page || page->serial != first->serial)
      return std::nullopt;
    packets += page->packets_ended;
    pos += page->header_size + page->data_size;
    if (packets == *headers)
      return within(pos, length, length);
    if (packets > *headers)
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<AudioBounds> mp4_bounds(TagLib::MP4::File& file) {
  const std::int64_t length = file.length();
  TagLib::MP4::Atoms atoms(&file);
  const TagLib::MP4::Atom* mdat = atoms.find("mdat");
  if (!mdat)
    return std::nullopt;
  // A 32-bit size of 1 announces a 64-bit size after the name.
  const TagLib::ByteVector header = read_at(file, mdat->offset, 8);
  if (header.size() < 8)
    return std::nullopt;
  const std::int64_t header_size = uint_at(header, 0, 4, /*msb=*/true) == 1 ? 16 : 8;
  return within(mdat->offset + header_size, mdat->offset + mdat->length, length);
}

// Chunk names are four printable ASCII characters: anything else is not a chunk, and ends the
// search rather than crawl through junk eight bytes at a time.
bool is_chunk_name(const TagLib::ByteVector& header) {
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<unsigned char>(header[i]);
    if (c < 0x20 || c > 0x7e)
      return false;
  }
  return true;
}

// The data of the first chunk named `name` of a RIFF or AIFF file, after the 12 bytes of its form
// header; chunk sizes are little-endian in RIFF, big-endian in AIFF.
std::optional<AudioBounds> find_chunk(TagLib::File& file, const char* name, bool msb) {
  const std::int64_t length = file.length();
  for (std::int64_t pos = 12; pos + 8 <= length;) {
    const TagLib::ByteVector header = read_at(file, pos, 8);
    if (header.size() < 8 || !is_chunk_name(header))
      return std::nullopt;
    const std::int64_t size = uint_at(header, 4, 4, msb);
    if (header.mid(0, 4) == name)
      return within(pos + 8, pos + 8 + size, length);
    // Chunks are padded to an even size.
    pos += 8 + size + (size & 1);
  }
  return std::nullopt;
}

std::optional<AudioBounds> wav_bounds(TagLib::File& file) {
  return find_chunk(file, "data", /*msb=*/false);
}

// The sound data chunk starts with its own offset and block size, then the samples after that
// offset.
std::optional<AudioBounds> aiff_bounds(TagLib::File& file) {
  const std::optional<AudioBounds> chunk = find_chunk(file, "SSND", /*msb=*/true);
  if (!chunk || chunk->size < 8)
    return std::nullopt;
  const std::int64_t skip = uint_at(read_at(file, chunk->offset, 4), 0, 4, /*msb=*/true);
  return within(chunk->offset + 8 + skip, chunk->offset + chunk->size, file.length());
}

} // namespace

std::optional<AudioBounds> audio_bounds(TagLib::File& file) {
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(&file))
    return mpeg_bounds(*mpeg);
  if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(&file))
    return flac_bounds(*flac);
  if (auto* ogg = dynamic_cast<TagLib::Ogg::File*>(&file))
    return ogg_bounds(*ogg);
  if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(&file))
    return mp4_bounds(*mp4);
  if (dynamic_cast<TagLib::RIFF::WAV::File*>(&file))
    return wav_bounds(file);
  if (dynamic_cast<TagLib::RIFF::AIFF::File*>(&file))
    return aiff_bounds(file);
  return std::nullopt;
}

bool holds_audio(TagLib::File& file) {
  // Tracker modules give channels and instruments, never a sample rate.
  if (dynamic_cast<TagLib::Mod::FileBase*>(&file))
    return true;
  const TagLib::AudioProperties* properties = file.audioProperties();
  return properties && properties->sampleRate() > 0;
}

} // namespace core::me::detail
