/*
 * Checks MusicFile, which puts the audio reader behind the file class used for scanning and
 * display. The tests follow a file from acceptance by name, through the single reading that fills
 * its tag fields, to its digests and the texts shown for it in a group. Failed readings get the
 * most care: they must leave default values, warn once and still allow matching by contents.
 * Display tests build small WAV files whose rate and length give round numbers.
 */
#include "core/me/music_file.h"

#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "audio_fixtures.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "tscommon/format.h"

namespace {

using core::DisplayInfo;
using core::me::MusicFile;
using music_fixtures::copy_fixture;
using music_fixtures::fixture;
using testing_support::LogCapture;
using testing_support::read_file;
using testing_support::TempDir;

std::shared_ptr<MusicFile> music_file(const tscommon::Path& path) {
  return std::make_shared<MusicFile>(path);
}

// Text is well formed when the repair function has nothing to change in it.
bool valid_utf8(const std::string& text) {
  return tscommon::fix_surrogate_encoding(text) == text;
}

// The files hold a single letter, so they are accepted by name and kind alone, without a look at
// their contents. A name without a dot has no extension, and a folder or a symbolic link is
// refused whatever it is called.
TEST(MusicFile, HandlesRegularFilesWithAnAudioExtension) {
  TempDir dir;
  dir.create_file("song.mp3", "x");
  dir.create_file("LOUD.FLAC", "x");
  dir.create_file("notes.txt", "x");
  dir.create_file("mp3", "x");
  dir.create_folder("album.ogg");
  // Without this check a failed symlink call would leave link.mp3 missing, and it would be refused
  // for the wrong reason.
  ASSERT_EQ(symlink((dir / "song.mp3").str().c_str(), (dir / "link.mp3").str().c_str()), 0);
  const struct {
    const char* name;
    bool handled;
  } cases[] = {{"song.mp3", true},   {"LOUD.FLAC", true}, {"notes.txt", false},  {"mp3", false},
               {"album.ogg", false}, {"link.mp3", false}, {"missing.mp3", false}};
  for (const auto& c : cases)
    EXPECT_EQ(MusicFile::can_handle(dir / c.name), c.handled) << c.name;
  EXPECT_EQ(core::get_file(dir / "song.mp3", {core::me::file_class()})->class_name(), "MusicFile");
}

// The first tag asked for reads them all: once the file is gone, every field still answers.
TEST(MusicFile, OneOpeningFillsEveryTagField) {
  TempDir dir;
  const tscommon::Path path = copy_fixture(dir, "tone440.mp3", "song.mp3");
  const auto file = music_file(path);
  // The size has to be asked for while the file exists, because it is used again after the file is
  // removed.
  EXPECT_EQ(file->size(), static_cast<std::int64_t>(read_file(fixture("tone440.mp3")).size()));
  EXPECT_EQ(file->artist(), "Ann Artist");
  ASSERT_EQ(unlink(path.str().c_str()), 0);

  // Starts after the file is gone, so a second attempt to open it would show up as a warning.
  LogCapture log;
  file->read_all_info(core::me::METADATA_TO_READ);
  EXPECT_EQ(file->info_value("title"), tscommon::SortValue("Morning Tune"));
  EXPECT_EQ(file->info_value("album"), tscommon::SortValue("First Album"));
  EXPECT_EQ(file->info_value("genre"), tscommon::SortValue("Jazz"));
  EXPECT_EQ(file->info_value("comment"), tscommon::SortValue("a comment"));
  // The year is kept as text, unlike the track, which is a number.
  EXPECT_EQ(file->info_value("year"), tscommon::SortValue("2001"));
  EXPECT_EQ(file->info_value("track"), tscommon::SortValue(3));
  EXPECT_EQ(file->info_value("samplerate"), tscommon::SortValue(44100));
  EXPECT_GT(file->info_value("bitrate"), tscommon::SortValue(100));
  EXPECT_GT(file->info_value("duration"), tscommon::SortValue(0.9));
  EXPECT_GT(file->audiosize(), 17000);
  // The audio is smaller than the file because the tags are not counted.
  EXPECT_LT(file->audiosize(), file->size());
  EXPECT_TRUE(log.warnings().empty());
}

TEST(MusicFile, SameAudioWithOtherTagsHasTheSameSampleDigestOnly) {
  for (const char* format : {"mp3", "ogg", "flac"}) {
    SCOPED_TRACE(format);
    const std::string ext = std::string(".") + format;
    const auto original = music_file(fixture("tone440" + ext));
    const auto retagged = music_file(fixture("tone440_retagged" + ext));
    // Both digests must exist first, since two absent values would also compare equal.
    ASSERT_TRUE(original->sha256partial());
    EXPECT_EQ(original->sha256partial(), retagged->sha256partial());
    ASSERT_TRUE(original->sha256());
    EXPECT_NE(original->sha256(), retagged->sha256());
  }
  // A digest that ignored the audio would pass the checks above; two different tones rule that
  // out.
  EXPECT_NE(music_file(fixture("tone440.mp3"))->sha256partial(),
            music_file(fixture("tone880.mp3"))->sha256partial());
}

// The sizes of ID3v2.4 keep 7 bits in each byte and leave the top bit clear: 257 becomes 0, 0, 2,
// 1. Four bytes hold 28 bits, so higher bits of n are lost.
std::string synchsafe(std::uint32_t n) {
  return {static_cast<char>((n >> 21) & 0x7f), static_cast<char>((n >> 14) & 0x7f),
          static_cast<char>((n >> 7) & 0x7f), static_cast<char>(n & 0x7f)};
}

// An ID3v2.4 tag whose header claims `claimed_size` bytes of frames.
std::string id3v24(const std::string& frames, std::uint32_t claimed_size) {
  // The length is given because the literal contains zero bytes; without it the string would end
  // after the version byte.
  return std::string("ID3\x04\x00\x00", 6) + synchsafe(claimed_size) + frames;
}

// The size is passed apart from the body so that a frame can claim more than it holds. The two
// zero bytes are the frame's flags.
std::string id3v24_frame(const std::string& id, const std::string& body, std::uint32_t size) {
  return id + synchsafe(size) + std::string(2, '\0') + body;
}

// Whatever the file holds, reading it never throws nor stops: a file the reader cannot read
// answers the defaults with one warning however often it is asked, and two copies of it still
// match by contents; a file it can read gives well-formed texts.
TEST(MusicFile, BadInputKeepsDefaultsWithOneWarning) {
  const std::string mp3 = read_file(fixture("tone440.mp3"));
  const auto tag_size =
      static_cast<size_t>(core::me::read_audio(fixture("tone440.mp3")).audio_offset);
  const std::string audio = mp3.substr(tag_size);
  std::string flac = read_file(fixture("tone440.flac"));
  // The length of the block after STREAMINFO: far past the end of the file.
  std::string absurd_flac = flac;
  // The "fLaC" marker, a 4-byte block header and the 34 bytes of STREAMINFO fill bytes 0 to 41.
  // Byte 42 is the type of the next block and bytes 43 to 45 are its length, which becomes
  // 16,777,215.
  absurd_flac.replace(43, 3, "\xff\xff\xff");

  // The leading byte 3 declares the text to be UTF-8, which the title then breaks: 0xff and 0xfe
  // never occur in UTF-8, and 0xc3 lacks the byte that should follow it.
  const std::string bad_utf8 = id3v24_frame("TIT2",
                                            "\x03"
                                            "Bad \xff\xfe\xc3 title",
                                            17) +
                               id3v24_frame("TPE1",
                                            "\x03"
                                            "Ann Artist",
                                            11);
  // Claims the largest size that 28 bits can hold. The tag around it states its true size, so the
  // audio after it can still be found and the file stays readable.
  const std::string absurd_frame =
      id3v24_frame("TIT2", "\x03x", 0x0fffffff) + std::string(100, '\0');
  struct Case {
    const char* name;
    std::string bytes;
    // Whether the reader can open the file; if not, exactly one warning and the default values are
    // expected.
    bool readable;
  };
  const Case cases[] = {
      {"cut after the tag.mp3", mp3.substr(0, tag_size), false},
      {"cut in the audio.mp3", mp3.substr(0, 3000), true},
      {"cut in the metadata.flac", flac.substr(0, 4000), false},
      {"not audio.mp3", "this is not audio\n", false},
      {"not audio.ogg", "this is not audio\n", false},
      {"zero length.mp3", "", false},
      {"invalid utf-8.mp3", id3v24(bad_utf8, static_cast<std::uint32_t>(bad_utf8.size())) + audio,
       true},
      {"tag of 200 MB.mp3", id3v24(bad_utf8, 200 << 20) + audio, false},
      {"frame of 256 MB.mp3",
       id3v24(absurd_frame, static_cast<std::uint32_t>(absurd_frame.size())) + audio, true},
      {"block of 16 MB.flac", absurd_flac, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = music_file(dir.create_file(c.name, c.bytes));
    const auto copy = music_file(dir.create_file(std::string("copy/") + c.name, c.bytes));
    LogCapture log;
    // The second pass would warn again if a failed reading were not remembered. The digest is
    // asked for as well because it depends on the same reading.
    for (int pass = 0; pass < 2; ++pass) {
      for (const std::string& field : core::me::METADATA_TO_READ)
        file->info_value(field);
      file->sha256partial();
    }
    EXPECT_EQ(log.warnings().size(), c.readable ? 0u : 1u);
    for (const std::string& text :
         {file->artist(), file->title(), file->album(), file->genre(), file->comment()})
      EXPECT_TRUE(valid_utf8(text)) << text;
    if (!c.readable) {
      EXPECT_EQ(file->bitrate(), 0);
      EXPECT_EQ(file->duration(), 0);
      EXPECT_EQ(file->artist(), "");
      EXPECT_EQ(file->track(), 0);
    }
    // The zero-length file is left out of the digest checks. For the other unreadable files a
    // digest must still exist, although the bounds of their audio are unknown.
    if (!c.bytes.empty()) {
      ASSERT_TRUE(file->sha256partial());
      EXPECT_EQ(file->sha256partial(), copy->sha256partial());
      EXPECT_EQ(file->sha256(), copy->sha256());
    }
  }
}

// A reference of 128 kb/s lasting 2 s, and a duplicate of 64 kb/s lasting 1 s at the same rate.
class MusicDisplayInfo : public testing::Test {
protected:
  // 16,000 frames of 16 bits at 8000 Hz make 128 kb/s and 2 s; 8000 frames of 8 bits make 64 kb/s
  // and 1 s. The duplicate is also 90 seconds older.
  void SetUp() override {
    ref = music_file(dir.create_file("ref.wav", music_fixtures::wav(8000, 16, 16000), 1e9));
    dupe =
        music_file(dir.create_file("sub/dupe.wav", music_fixtures::wav(8000, 8, 8000), 1e9 - 90));
    group.add_match({ref, dupe, 90});
    // Every expected difference is taken from this reference, so a test must not go on with the
    // two files swapped.
    ASSERT_EQ(group.ref(), ref);
  }

  // Members are destroyed in reverse order, so the folder outlives the files and the group that
  // refer to it.
  TempDir dir;
  std::shared_ptr<MusicFile> ref, dupe;
  core::Group group;
};

TEST_F(MusicDisplayInfo, ReferenceShowsItsOwnValues) {
  // Sizes are in megabytes rounded up: 32,070 bytes are 0.0306 and show as 0.04. The words are
  // empty because no scan has filled them.
  const DisplayInfo expected = {
      {"name", "ref.wav"},  {"folder_path", dir.path().str()},
      {"size", "0.04"},     {"duration", "00:02"},
      {"bitrate", "128"},   {"samplerate", "8000"},
      {"extension", "wav"}, {"mtime", tscommon::format_timestamp(1e9, false)},
      {"title", ""},        {"artist", ""},
      {"album", ""},        {"genre", ""},
      {"year", ""},         {"track", "0"},
      {"comment", ""},      {"percentage", "90"},
      {"words", ""},        {"dupe_count", "1"},
  };
  EXPECT_EQ(ref->get_display_info(group, false), expected);
  EXPECT_EQ(ref->get_display_info(group, true), expected) << "delta changes nothing for the ref";
}

TEST_F(MusicDisplayInfo, DeltaShowsADuplicatesDifferencesFromTheReference) {
  // Set by hand, as a scan would do it, to show how fields are bracketed.
  dupe->words = core::FieldList{{"ann"}, {"morning", "tune"}};
  const DisplayInfo plain = dupe->get_display_info(group, false);
  EXPECT_EQ(plain.at("bitrate"), "64");
  EXPECT_EQ(plain.at("duration"), "00:01");
  EXPECT_EQ(plain.at("dupe_count"), "---");
  EXPECT_EQ(plain.at("words"), "(ann), (morning, tune)");

  // Numbers become the duplicate's value minus the reference's, so 64 against 128 gives -64, and
  // 90 seconds older gives -1.5 minutes. The percentage already describes the pair and stays as it
  // is.
  const DisplayInfo delta = dupe->get_display_info(group, true);
  EXPECT_EQ(delta.at("bitrate"), "-64");
  EXPECT_EQ(delta.at("samplerate"), "0");
  EXPECT_EQ(delta.at("duration"), "-00:01");
  EXPECT_EQ(delta.at("size"), "-0.03"); // 24,062 bytes less, rounded away from zero
  EXPECT_EQ(delta.at("mtime"), "-1.5 minutes");
  EXPECT_EQ(delta.at("percentage"), "90");
}

TEST(MusicFileDisplay, LongDurationsInMinutesAndSizesInMegabytes) {
  TempDir dir;
  // 29,800 frames at 8 Hz: 3,725 seconds.
  const auto hour = music_file(dir.create_file("hour.wav", music_fixtures::wav(8, 8, 29800)));
  // Zeros are no WAV file, so only the size is known: 3,500,000 bytes are 3.338 megabytes and show
  // as 3.34.
  const auto big = music_file(dir.create_file("big.wav", std::string(3500000, '\0')));
  core::Group group;
  group.add_match({hour, big, 100});
  // Minutes are not carried over into hours: 3,725 seconds are 62 times 60 plus 5.
  EXPECT_EQ(hour->get_display_info(group, false).at("duration"), "62:05");
  const DisplayInfo unreadable = big->get_display_info(group, false);
  EXPECT_EQ(unreadable.at("size"), "3.34");
  EXPECT_EQ(unreadable.at("duration"), "00:00");
  EXPECT_EQ(unreadable.at("bitrate"), "0");
}

TEST(MusicFileDisplay, ShowsTheTagsAsRead) {
  const auto file = music_file(fixture("tone440.mp3"));
  core::Group group;
  // Display values are asked for within a group, so the file needs a partner even though only its
  // own tags are checked.
  group.add_match({file, music_file(fixture("tone440_retagged.mp3")), 100});
  const DisplayInfo info = file->get_display_info(group, false);
  EXPECT_EQ(info.at("artist"), "Ann Artist");
  EXPECT_EQ(info.at("title"), "Morning Tune");
  EXPECT_EQ(info.at("album"), "First Album");
  EXPECT_EQ(info.at("genre"), "Jazz");
  EXPECT_EQ(info.at("year"), "2001");
  EXPECT_EQ(info.at("track"), "3");
  EXPECT_EQ(info.at("comment"), "a comment");
  EXPECT_EQ(info.at("samplerate"), "44100");
}

} // namespace
