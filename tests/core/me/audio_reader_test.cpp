/*
 * Checks what read_audio reports for a file: its tags, its stream properties, and the offset and
 * size of the audio data between the tags. Committed fixtures cover real encoded files, and files
 * built in memory cover layouts where the exact bytes are known. The bounds are tested by cutting
 * the reported range out of the file and comparing its bytes. Files that hold no audio must end in
 * AudioReadError.
 */
#include "core/me/audio_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio_fixtures.h"
#include "support/temp_dir.h"

namespace {

using core::me::AudioInfo;
using core::me::read_audio;
using music_fixtures::fixture;
using testing_support::read_file;
using testing_support::TempDir;

// Cuts out the range that the reader reported. substr throws if the offset lies past the end of
// the file, but merely shortens a size that runs past it.
std::string audio_bytes(const tscommon::Path& path, const AudioInfo& info) {
  return read_file(path).substr(static_cast<size_t>(info.audio_offset),
                                static_cast<size_t>(info.audio_size));
}

TEST(AudioReader, ReadsPropertiesAndEveryTagOfEachFormat) {
  for (const char* name : {"tone440.mp3", "tone440.ogg", "tone440.flac"}) {
    SCOPED_TRACE(name);
    const AudioInfo info = read_audio(fixture(name));
    EXPECT_EQ(info.artist, "Ann Artist");
    EXPECT_EQ(info.title, "Morning Tune");
    EXPECT_EQ(info.album, "First Album");
    EXPECT_EQ(info.genre, "Jazz");
    EXPECT_EQ(info.comment, "a comment");
    EXPECT_EQ(info.year, "2001");
    EXPECT_EQ(info.track, 3);
    EXPECT_EQ(info.sample_rate, 44100);
    // An encoder works in whole frames, so the length of a lossy file is only close to one second.
    EXPECT_NEAR(info.duration, 1.0, 0.1);
    EXPECT_GT(info.bitrate, 0);
  }
  // Bit rates in kb/s, as the encoder was asked (plus the frames' own overhead).
  EXPECT_NEAR(read_audio(fixture("tone440.mp3")).bitrate, 128, 8);
  EXPECT_NEAR(read_audio(fixture("tone880.mp3")).bitrate, 320, 16);
}

// Each committed pair holds the same audio under tags of different sizes: the audio bounds move
// with the tags, and what lies between them is the same bytes.
TEST(AudioReader, AudioBoundsExcludeTheTagsOfEachFormat) {
  struct Case {
    const char* original;
    const char* retagged;
    // What a file of the format holds at the start of its audio data.
    std::string audio_start;
  };
  const Case cases[] = {
      {"tone440.mp3", "tone440_retagged.mp3", "\xff\xfb"},
      {"tone440.ogg", "tone440_retagged.ogg", "OggS"},
      {"tone440.flac", "tone440_retagged.flac", "\xff\xf8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.original);
    const AudioInfo original = read_audio(fixture(c.original));
    const AudioInfo retagged = read_audio(fixture(c.retagged));
    // If both files of a pair had the same offset, equal audio bytes would not show that the
    // bounds follow the tags.
    EXPECT_NE(original.audio_offset, retagged.audio_offset);
    const std::string audio = audio_bytes(fixture(c.original), original);
    EXPECT_EQ(audio.substr(0, c.audio_start.size()), c.audio_start);
    EXPECT_EQ(audio, audio_bytes(fixture(c.retagged), retagged));
  }
  // The ID3v1 tag at the end of the retagged MP3 is left out too.
  const std::string mp3 = read_file(fixture("tone440_retagged.mp3"));
  const AudioInfo info = read_audio(fixture("tone440_retagged.mp3"));
  // An ID3v1 tag is the last 128 bytes of a file and starts with "TAG", so the audio must end
  // exactly where it begins.
  EXPECT_EQ(mp3.substr(static_cast<size_t>(info.audio_offset + info.audio_size)).substr(0, 3),
            "TAG");
  EXPECT_EQ(info.audio_offset + info.audio_size + 128, static_cast<std::int64_t>(mp3.size()));
}

TEST(AudioReader, AudioBoundsOfChunkAndAtomFormats) {
  TempDir dir;
  const std::string pcm = music_fixtures::samples(2 * 1001);
  struct Case {
    const char* name;
    std::string bytes;
    std::string audio;
  };
  // Each layout has its own trap. The 1001 one-byte frames of the WAV are followed by a pad byte
  // that must not be counted, the AIFF samples start 4 bytes into their chunk's data, and the
  // large MP4 atom has a header of 16 bytes instead of 8.
  const Case cases[] = {
      {"odd.wav", music_fixtures::wav(8000, 8, 1001), music_fixtures::samples(1001)},
      {"sound.aiff", music_fixtures::aiff(8000, 1001), pcm},
      {"song.m4a", music_fixtures::mp4(pcm, /*large=*/false), pcm},
      {"large.m4a", music_fixtures::mp4(pcm, /*large=*/true), pcm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tscommon::Path path = dir.create_file(c.name, c.bytes);
    const AudioInfo info = read_audio(path);
    EXPECT_EQ(audio_bytes(path, info), c.audio);
    EXPECT_GT(info.sample_rate, 0);
  }
}

TEST(AudioReader, PcmPropertiesComeFromTheFormatHeader) {
  TempDir dir;
  // 8000 samples a second of 16 bits make 128 kb/s, and 8000 frames at that rate last one second.
  const AudioInfo info = read_audio(dir.create_file("a.wav", music_fixtures::wav(8000, 16, 8000)));
  EXPECT_EQ(info.sample_rate, 8000);
  EXPECT_EQ(info.bitrate, 128);
  EXPECT_DOUBLE_EQ(info.duration, 1.0);
  EXPECT_EQ(info.artist, "");
  EXPECT_EQ(info.track, 0);
}

// An Ogg file cut inside its header packets still opens, with its tags, but where its audio would
// start is unknown: the audio data is then the whole file.
TEST(AudioReader, WholeFileWhereTheBoundsAreUnknown) {
  TempDir dir;
  const std::string ogg = read_file(fixture("tone440.ogg"));
  // The cut suits this fixture: 2000 bytes still hold the tags, but not the end of the headers.
  const tscommon::Path path = dir.create_file("song.ogg", ogg.substr(0, 2000));
  const AudioInfo info = read_audio(path);
  EXPECT_EQ(info.audio_offset, 0);
  EXPECT_EQ(info.audio_size, 2000);
  EXPECT_EQ(info.artist, "Ann Artist");
}

TEST(AudioReader, FilesWithoutAudioAreErrors) {
  TempDir dir;
  const std::string mp3 = read_file(fixture("tone440.mp3"));
  // The audio starts right after the leading tag, so its offset is also the length of that tag.
  const auto tag_size = static_cast<size_t>(read_audio(fixture("tone440.mp3")).audio_offset);
  const std::string flac = read_file(fixture("tone440.flac"));
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The extension promises audio in each case, and the contents do not keep the promise: nothing
  // at all, plain text, zeros, a tag with no frames after it, or metadata that breaks off.
  const Case cases[] = {
      {"empty.mp3", ""},
      {"empty.flac", ""},
      {"text.mp3", "this is not audio\n"},
      {"text.ogg", "this is not audio\n"},
      {"text.ape", "this is not audio\n"},
      {"zeros.wav", std::string(20000, '\0')},
      {"tag only.mp3", mp3.substr(0, tag_size)},
      {"cut in metadata.flac", flac.substr(0, 4000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(read_audio(dir.create_file(c.name, c.bytes)), core::me::AudioReadError);
  }
  // A missing file is reported by the same exception as an unreadable one, so a caller has one
  // type to catch.
  EXPECT_THROW(read_audio(dir / "missing.mp3"), core::me::AudioReadError);
}

TEST(AudioReader, SupportedExtensionsAreTheTagLibraryOnes) {
  for (const char* extension : {"mp3", "ogg", "flac", "m4a", "wav", "aiff", "opus", "wma"})
    EXPECT_TRUE(core::me::is_supported_extension(extension)) << extension;
  // The comparison is case-sensitive, so a caller has to lower the extension first.
  for (const char* extension : {"", "txt", "MP3", "jpg"})
    EXPECT_FALSE(core::me::is_supported_extension(extension)) << extension;
}

} // namespace
