#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include <fileref.h>
#include <tag.h>

#include "support/temp_dir.h"
#include "tscommon/path.h"

// Audio files for the music tests: the committed fixtures of tests/data/music (made by the
// script beside them), and small PCM files built here where a test needs exact numbers.
namespace music_fixtures {

inline tscommon::Path fixture(std::string_view name) {
  return tscommon::Path(std::string(FENNIKIN_TEST_DATA) + "/music/" + std::string(name));
}

// A copy of the fixture `name` at `relative` in `dir`.
inline tscommon::Path copy_fixture(const testing_support::TempDir& dir, std::string_view name,
                                   std::string_view relative) {
  return dir.create_file(relative, testing_support::read_file(fixture(name)));
}

// Writes the artist and title tags through the tag library itself.
inline void set_tags(const tscommon::Path& path, const std::string& artist,
                     const std::string& title) {
  TagLib::FileRef ref(path.str().c_str());
  ref.tag()->setArtist(TagLib::String(artist, TagLib::String::UTF8));
  ref.tag()->setTitle(TagLib::String(title, TagLib::String::UTF8));
  ref.save();
}

inline std::string le(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i)
    out += static_cast<char>((value >> (8 * i)) & 0xff);
  return out;
}

inline std::string be(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i)
    out += static_cast<char>((value >> (8 * i)) & 0xff);
  return out;
}

// The samples of a PCM file: `size` bytes of a recognisable pattern.
inline std::string samples(std::size_t size) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    out[i] = static_cast<char>(i * 7 % 251);
  return out;
}

// A WAV file of `frames` frames of mono PCM; an odd-sized chunk of its own comes before the
// samples and an "id3 " chunk after them, so that neither belongs to the audio data.
inline std::string wav(std::uint32_t rate, std::uint32_t bits, std::uint32_t frames) {
  const std::uint32_t bytes_per_frame = (bits + 7) / 8;
  const std::string fmt = le(1, 2) + le(1, 2) + le(rate, 4) + le(rate * bytes_per_frame, 4) +
                          le(bytes_per_frame, 2) + le(bits, 2);
  const std::string data = samples(frames * bytes_per_frame);
  std::string body = "WAVE";
  body += "fmt " + le(static_cast<std::uint32_t>(fmt.size()), 4) + fmt;
  body += "abcd" + le(5, 4) + "12345" + std::string(1, '\0');
  body += "data" + le(static_cast<std::uint32_t>(data.size()), 4) + data;
  if (data.size() % 2)
    body += '\0';
  body += "id3 " + le(4, 4) + "xxxx";
  return "RIFF" + le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

// A rate as the 80-bit extended real of AIFF.
inline std::string extended(std::uint32_t rate) {
  const int exponent = static_cast<int>(std::floor(std::log2(rate)));
  return be(static_cast<std::uint64_t>(16383 + exponent), 2) +
         be(static_cast<std::uint64_t>(rate) << (63 - exponent), 8);
}

// An AIFF file of 16-bit mono samples, whose sound data chunk skips 4 bytes before them.
inline std::string aiff(std::uint32_t rate, std::uint32_t frames) {
  const std::string comm = be(1, 2) + be(frames, 4) + be(16, 2) + extended(rate);
  const std::string data = samples(frames * 2);
  std::string body = "AIFF";
  body += "COMM" + be(comm.size(), 4) + comm;
  body += "SSND" + be(8 + 4 + data.size(), 4) + be(4, 4) + be(0, 4) + "skip" + data;
  return "FORM" + be(body.size(), 4) + body;
}

inline std::string mp4_atom(std::string_view name, std::string_view body) {
  return be(8 + body.size(), 4) + std::string(name) + std::string(body);
}

// The smallest MP4 of one sound track (44.1 kHz, mono, one second long) with `data` as its media
// data, the size of that atom in 64 bits when `large`.
inline std::string mp4(std::string_view data, bool large) {
  const std::string mdhd =
      mp4_atom("mdhd", std::string(12, '\0') + be(44100, 4) + be(44100, 4) + std::string(4, '\0'));
  const std::string hdlr = mp4_atom("hdlr", std::string(8, '\0') + "soun" + std::string(13, '\0'));
  // After the sample entry's reserved fields and versions: channels, bits, two unused fields, and
  // the rate's whole part.
  const std::string mp4a = mp4_atom("mp4a", std::string(16, '\0') + be(1, 2) + be(16, 2) +
                                                std::string(4, '\0') + be(44100, 2) + be(0, 2));
  const std::string stsd = mp4_atom("stsd", be(0, 4) + be(1, 4) + mp4a);
  const std::string trak =
      mp4_atom("trak", mp4_atom("mdia", mdhd + hdlr + mp4_atom("minf", mp4_atom("stbl", stsd))));
  std::string out = mp4_atom("ftyp", std::string("M4A ") + std::string(4, '\0') + "M4A mp42isom");
  out += mp4_atom("moov", mp4_atom("mvhd", std::string(100, '\0')) + trak);
  if (large)
    out += be(1, 4) + "mdat" + be(16 + data.size(), 8) + std::string(data);
  else
    out += mp4_atom("mdat", data);
  return out;
}

} // namespace music_fixtures
