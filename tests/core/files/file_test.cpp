/*
 * Checks File and Folder objects against real files in a temporary directory: lazy status and
 * digest reads, named field values, class selection, walking and renaming. Expected digests are
 * computed separately with OpenSSL, so a wrong byte range or a wrong folder combination shows as a
 * mismatch. Each test builds its tree through the fixture's directory, makes the object, then
 * often changes or removes the file underneath to tell a remembered value from a fresh read. The
 * order of those steps is therefore part of what is tested. The fixture also captures the log,
 * since several tests depend on whether a failed read warns.
 */
#include "core/files/file.h"
#include "core/files/sort_key.h"

#include "core/files/fs_error.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "tscommon/log.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using core::Digest;
using core::File;
using core::Folder;
using testing_support::read_file;
using testing_support::TempDir;
using tscommon::Path;

// One-shot reference digest that shares no code with the chunked or partial reading under test.
// The length output may be null because SHA-256 has a fixed size of 32 bytes.
Digest sha256_of(std::string_view bytes) {
  Digest digest{};
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), nullptr, EVP_sha256(), nullptr);
  return digest;
}

// Joins the raw digest bytes, not their hex text. Hashing the result gives the digest expected of
// a folder from its children's digests, so the order of the vector matters.
std::string concat(const std::vector<Digest>& digests) {
  std::string out;
  for (const Digest& d : digests)
    out.append(reinterpret_cast<const char*>(d.data()), d.size());
  return out;
}

// Bytes that differ from offset to offset, so a digest of the wrong range shows.
std::string pattern(size_t size) {
  std::string bytes(size, '\0');
  // The period of 251 does not divide the power-of-two offsets used by the tests. For example,
  // 16384 % 251 is 69, so a sample taken from offset 0 would start with byte 0 instead of 69 and
  // fail.
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own directory and
// log capture, and warning counts start from zero.
class FileTest : public testing::Test {
protected:
  TempDir dir;
  testing_support::LogCapture log;
};

TEST_F(FileTest, ReadsStatusLazilyAndKeepsIt) {
  Path path = dir.create_file("a.txt", "hello", /*mtime=*/1000000);
  File file(path);
  EXPECT_EQ(file.size(), 5);
  EXPECT_DOUBLE_EQ(file.mtime(), 1000000);
  // A read value stays, even when the file changes afterwards.
  dir.create_file("a.txt", "much longer now", /*mtime=*/2000000);
  // A second status query would answer 15 and 2000000 here.
  EXPECT_EQ(file.size(), 5);
  EXPECT_DOUBLE_EQ(file.mtime(), 1000000);
  EXPECT_TRUE(log.warnings().empty());
}

TEST_F(FileTest, VanishedFileReadsAsDefaultsWithAWarningPerAccess) {
  Path path = dir.create_file("gone", "12345");
  File file(path);
  path.remove();
  EXPECT_TRUE(log.warnings().empty()) << "nothing is read when a file is made";
  EXPECT_EQ(file.size(), 0);
  // Asked twice on purpose: a failed read is not remembered as a size of 0, so each access tries
  // again and warns again. Two sizes and one mtime make the three warnings expected below.
  EXPECT_EQ(file.size(), 0);
  EXPECT_EQ(file.mtime(), 0);
  ASSERT_EQ(log.warnings().size(), 3u);
  const std::string expected_end = "' was raised while decoding '" + path.str() + "'";
  EXPECT_TRUE(log.warnings()[0].starts_with("An error '")) << log.warnings()[0];
  EXPECT_TRUE(log.warnings()[0].ends_with(expected_end)) << log.warnings()[0];
  // The field stayed unread, so the file is read once it is back.
  dir.create_file("gone", "123");
  EXPECT_EQ(file.size(), 3);
  EXPECT_EQ(log.warnings().size(), 3u);
}

TEST_F(FileTest, SampleDigestCoversItsRange) {
  struct Case {
    size_t size;
    std::string_view expected_sample; // offsets into the contents
    size_t from, to;
  };
  // The sample starts at offset 16384 and holds at most 16384 bytes. A 20000-byte file gives 3616
  // bytes, while a 40000-byte file stops at 32768 and leaves its last 7232 bytes out. A file that
  // ends at or before the offset still has a digest, that of no bytes, rather than none.
  const Case cases[] = {
      {10, "zero bytes when shorter than the offset", 0, 0},
      {16384, "zero bytes at the exact offset", 0, 0},
      {20000, "bytes 16384 to 19999", 16384, 20000},
      {40000, "16384 bytes from 16384", 16384, 32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected_sample);
    std::string contents = pattern(c.size);
    File file(dir.create_file("f" + std::to_string(c.size), contents));
    EXPECT_EQ(file.sha256partial(),
              sha256_of(std::string_view(contents).substr(c.from, c.to - c.from)));
    EXPECT_EQ(file.sha256(), sha256_of(contents));
  }
}

TEST_F(FileTest, WholeDigestSpansManyChunks) {
  // 3145735 bytes is an odd size, so reading in chunks of any power of two above one ends with a
  // partly filled chunk, which must be hashed at its real length.
  std::string contents = pattern(3 * (1 << 20) + 7);
  File file(dir.create_file("big", contents));
  EXPECT_EQ(file.sha256(), sha256_of(contents));
}

TEST_F(FileTest, UnreadableContentsHaveNoDigestAndNoLogLine) {
  Path folder = dir.create_folder("folder");
  Path fifo = dir / "fifo";
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here. A
  // digest that opened it that way would hang the test rather than fail it.
  ASSERT_EQ(::mkfifo(fifo.str().c_str(), 0600), 0);
  for (const Path& path : {folder, fifo, dir / "missing"}) {
    SCOPED_TRACE(path.str());
    File file(path);
    EXPECT_EQ(file.sha256(), std::nullopt);
    EXPECT_EQ(file.sha256partial(), std::nullopt);
  }
  EXPECT_TRUE(log.warnings().empty());

  // Root reads files whatever their mode bits say, so this check only means something for other
  // users.
  if (::geteuid() != 0) {
    Path locked = dir.create_file("locked", "secret");
    ASSERT_EQ(::chmod(locked.str().c_str(), 0), 0);
    EXPECT_EQ(File(locked).sha256(), std::nullopt);
  }

  // An unread digest is tried again on the next access.
  File later(dir / "later");
  // The same object is used before and after the file appears, so a remembered failure would show
  // in the second expectation.
  EXPECT_EQ(later.sha256(), std::nullopt);
  dir.create_file("later", "abc");
  EXPECT_EQ(later.sha256(), sha256_of("abc"));
}

TEST_F(FileTest, NonUtf8NameRoundTrips) {
  // These bytes are not valid UTF-8. The name must pass through the walk, the path and repr() byte
  // for byte, without replacement characters.
  const std::string name = "\xe9t\xe9-\xff.BIN";
  Path path = dir.create_file(name, "contents");
  auto files = core::get_files(dir.path(), {core::file_class()});
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0]->name(), name);
  EXPECT_EQ(files[0]->path(), path);
  EXPECT_EQ(files[0]->path().str(), path.str());
  EXPECT_EQ(files[0]->size(), 8);
  EXPECT_EQ(files[0]->sha256(), sha256_of("contents"));
  EXPECT_EQ(files[0]->extension(), "bin");
  EXPECT_EQ(files[0]->repr(), "<File " + path.str() + ">");
  EXPECT_TRUE(log.warnings().empty());
}

TEST_F(FileTest, ExtensionIsLowerCaseTextAfterTheLastDot) {
  // A leading dot counts like any other, so ".hidden" has the extension "hidden", and a trailing
  // dot gives an empty one. Lowering goes beyond ASCII: the last case turns É into é in UTF-8.
  const std::pair<const char*, const char*> cases[] = {
      {"/x/a.TXT", "txt"},  {"/x/a.b.Jpg", "jpg"},
      {"/x/noext", ""},     {"/x/.hidden", "hidden"},
      {"/x/trailing.", ""}, {"/x/a.\xc3\x89T\xc3\x89", "\xc3\xa9t\xc3\xa9"},
  };
  for (auto [path, extension] : cases)
    EXPECT_EQ(File(Path(path)).extension(), extension) << path;
}

TEST_F(FileTest, InfoValueNamesTheFields) {
  Path path = dir.create_file("sub/x.txt", "abc", /*mtime=*/1234);
  File file(path);
  file.words = core::WordList{"foo", "bar"};
  EXPECT_EQ(file.info_value("size"), tscommon::SortValue(3));
  EXPECT_EQ(file.info_value("mtime"), tscommon::SortValue(1234.0));
  EXPECT_EQ(
      file.info_value("sha256"),
      tscommon::SortValue("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
  EXPECT_EQ(file.info_value("name"), tscommon::SortValue("x.txt"));
  EXPECT_EQ(file.info_value("folder_path"), tscommon::SortValue(path.parent()));
  EXPECT_EQ(file.info_value("words"),
            tscommon::SortValue(std::vector<tscommon::SortValue>{"foo", "bar"}));
  EXPECT_TRUE(file.info_value("no such field").is_absent());
  // A digest that cannot be read is reported as absent, just like an unknown field name, so
  // callers cannot tell the two apart by the value alone.
  EXPECT_TRUE(File(dir / "missing").info_value("sha256").is_absent());
}

TEST_F(FileTest, CmpValueLowersTextsAndGivesEmptyTextForUnknownFields) {
  File file(dir.create_file("\xc3\x89T\xc3\x89.TXT", "abc"));
  EXPECT_EQ(core::cmp_value(file, "name"), tscommon::SortValue("\xc3\xa9t\xc3\xa9.txt"));
  EXPECT_EQ(core::cmp_value(file, "size"), tscommon::SortValue(3));
  // info_value() answers absent for the same name; here the result is an empty text instead.
  EXPECT_EQ(core::cmp_value(file, "no such field"), tscommon::SortValue(""));
}

TEST_F(FileTest, ReadAllInfoReadsNow) {
  Path path = dir.create_file("x", "abc");
  File file(path);
  file.read_all_info();
  path.remove();
  // With the file gone, these values can only come from what read_all_info() stored. The sample is
  // the digest of no bytes because "abc" ends before the sample offset.
  EXPECT_EQ(file.size(), 3);
  EXPECT_EQ(file.sha256(), sha256_of("abc"));
  EXPECT_EQ(file.sha256partial(), sha256_of(""));
  EXPECT_TRUE(log.warnings().empty());
}

TEST_F(FileTest, GetFilePicksTheFirstClassThatAccepts) {
  Path file = dir.create_file("file", "abc");
  Path folder = dir.create_folder("folder");
  Path file_link = dir / "file-link";
  Path folder_link = dir / "folder-link";
  ASSERT_EQ(::symlink(file.str().c_str(), file_link.str().c_str()), 0);
  ASSERT_EQ(::symlink(folder.str().c_str(), folder_link.str().c_str()), 0);
  // The folder class comes first, so a regular file gets "File" only because the folder class
  // refuses it.
  const std::vector<core::FileClass> both{core::folder_class(), core::file_class()};

  EXPECT_EQ(core::get_file(file, {core::file_class()})->class_name(), "File");
  EXPECT_EQ(core::get_file(file, both)->class_name(), "File");
  EXPECT_EQ(core::get_file(folder, both)->class_name(), "Folder");
  EXPECT_EQ(core::get_file(folder, {core::file_class()}), nullptr);
  // Links are refused by both classes even though their targets would be accepted, and the refusal
  // is a null pointer, not an exception.
  EXPECT_EQ(core::get_file(file_link, both), nullptr);
  EXPECT_EQ(core::get_file(folder_link, both), nullptr);
  EXPECT_EQ(core::get_file(dir / "missing", both), nullptr);
  EXPECT_TRUE(File::can_handle(file));
  EXPECT_FALSE(File::can_handle(file_link));
  EXPECT_TRUE(Folder::can_handle(folder));
  EXPECT_FALSE(Folder::can_handle(folder_link));
}

TEST_F(FileTest, GetFilesKeepsTheWalksStatus) {
  dir.create_file("a", "12345", /*mtime=*/42);
  dir.create_folder("sub");
  auto files = core::get_files(dir.path(), {core::file_class()});
  // Only the file class was passed, so "sub" produces no entry.
  ASSERT_EQ(files.size(), 1u);
  // No second status query: the walk's answer stands even once the file is gone.
  (dir / "a").remove();
  EXPECT_EQ(files[0]->size(), 5);
  EXPECT_DOUBLE_EQ(files[0]->mtime(), 42);
  EXPECT_TRUE(log.warnings().empty());
}

TEST_F(FileTest, GetFilesOnAnUnlistableFolderRaisesInvalidPath) {
  Path missing = dir / "missing";
  try {
    core::get_files(missing, {core::file_class()});
    FAIL() << "no error";
  } catch (const core::InvalidPath& e) {
    EXPECT_EQ(e.name(), missing.str());
    EXPECT_EQ(std::string(e.what()), "'" + missing.str() + "' is invalid.");
  }
}

TEST_F(FileTest, RenameWithinTheFolder) {
  Path path = dir.create_file("old", "old contents");
  Path other = dir.create_file("other", "other contents");
  File file(path);

  // Renaming to the current name must succeed, although a file of that name plainly exists: it is
  // the file itself.
  file.rename("old");
  EXPECT_EQ(file.path(), path);

  try {
    file.rename("other");
    FAIL() << "renamed onto an existing file";
  } catch (const core::AlreadyExistsError& e) {
    EXPECT_EQ(std::string(e.what()), "'other' already exists in '" + dir.path().str() + "'");
  }
  EXPECT_EQ(file.path(), path);
  EXPECT_EQ(read_file(path), "old contents");
  EXPECT_EQ(read_file(other), "other contents");

  file.rename("new");
  EXPECT_EQ(file.path(), dir / "new");
  EXPECT_FALSE(path.exists());
  EXPECT_EQ(read_file(dir / "new"), "old contents");

  // A dangling link does not "exist", yet the rename must not replace it.
  Path link = dir / "link";
  ASSERT_EQ(::symlink("/nowhere", link.str().c_str()), 0);
  // exists() follows links and answers false for a dangling one, while a plain rename() system
  // call would silently replace the link. The refusal therefore cannot rest on exists() alone.
  EXPECT_THROW(file.rename("link"), core::OperationError);
  EXPECT_TRUE(link.islink());
  EXPECT_EQ(file.path(), dir / "new");

  File vanished(dir / "vanished");
  try {
    vanished.rename("whatever");
    FAIL() << "renamed a missing file";
  } catch (const core::OperationError& e) {
    EXPECT_EQ(std::string(e.what()), "Operation on 'vanished' failed.");
  }
  EXPECT_EQ(vanished.path(), dir / "vanished");
}

class FolderTest : public FileTest {
protected:
  // a/x, b, sub/deeper/y: three items at the top, sorted a, b, sub.
  void make_tree(std::string_view root, char last_byte = 'y') {
    // The file sizes are 3, 5 and 7 bytes, 15 in all. last_byte changes contents without changing
    // any size.
    std::string r(root);
    dir.create_file(r + "/a/x", "xxx");
    dir.create_file(r + "/b", "bbbbb");
    dir.create_file(r + "/sub/deeper/y", std::string(6, 'y') + last_byte);
  }
};

TEST_F(FolderTest, EmptyFolder) {
  Folder folder(dir.create_folder("empty"));
  EXPECT_EQ(folder.size(), 0);
  EXPECT_EQ(folder.sha256(), sha256_of(""));
  EXPECT_EQ(folder.sha256partial(), sha256_of(""));
  EXPECT_TRUE(folder.subfolders().empty());
}

TEST_F(FolderTest, SizeAndDigestsCoverTheTree) {
  make_tree("root");
  Path outside = dir.create_file("outside/big", std::string(1000, 'o'));
  // Both links lead to a 1000-byte file outside the tree. Following either would raise the size
  // above 15 and alter the digests.
  ASSERT_EQ(::symlink(outside.parent().str().c_str(), (dir / "root/folder-link").str().c_str()), 0);
  ASSERT_EQ(::symlink(outside.str().c_str(), (dir / "root/file-link").str().c_str()), 0);
  Folder folder(dir / "root");

  EXPECT_EQ(folder.size(), 15);
  std::vector<std::string> names;
  for (const auto& sub : folder.subfolders())
    names.emplace_back(sub->name());
  // The listing order is not part of the expectation, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "sub"}));

  // Built from the leaves up: a file counts by its contents digest, a folder by the digest of its
  // children's joined digests. "sub" needs two folder layers, one for "deeper" and one for itself.
  // The top level joins a, b and sub in name order.
  Digest a = sha256_of(concat({sha256_of("xxx")}));
  Digest sub = sha256_of(concat({sha256_of(concat({sha256_of("yyyyyyy")}))}));
  EXPECT_EQ(folder.sha256(), sha256_of(concat({a, sha256_of("bbbbb"), sub})));
  // Every file in the tree is shorter than the sample offset, so each one's sample is the digest
  // of no bytes, and only the folder structure shapes the result.
  Digest empty = sha256_of("");
  Digest sub_partial = sha256_of(concat({sha256_of(concat({empty}))}));
  EXPECT_EQ(folder.sha256partial(),
            sha256_of(concat({sha256_of(concat({empty})), empty, sub_partial})));
  EXPECT_TRUE(log.warnings().empty());
}

TEST_F(FolderTest, EqualTreesUnderOtherNamesHaveEqualDigests) {
  make_tree("one");
  make_tree("two");
  make_tree("three", 'z');
  Folder one(dir / "one"), two(dir / "two"), three(dir / "three");
  EXPECT_EQ(one.sha256(), two.sha256());
  EXPECT_NE(one.sha256(), three.sha256());
  // "three" differs in one byte that no sample covers, so equal partial digests do not prove equal
  // trees; only the whole digest separates them.
  EXPECT_EQ(one.sha256partial(), three.sha256partial());
}

TEST_F(FolderTest, UnreadableItemLeavesTheFolderWithoutDigest) {
  make_tree("one");
  make_tree("two");
  Folder one(dir / "one"), two(dir / "two");
  // Listing first makes each folder remember "sub". Without this call, the later digest would list
  // the folder afresh, find only a and b, and succeed.
  one.subfolders();
  two.subfolders();
  // The sub-folders were listed but can no longer be read.
  (dir / "one/sub").rmtree();
  (dir / "two/sub").rmtree();
  EXPECT_EQ(one.sha256(), std::nullopt);
  EXPECT_EQ(two.sha256(), std::nullopt);
  EXPECT_FALSE(log.warnings().empty());
}

TEST_F(FolderTest, VanishedFolderReadsAsDefaults) {
  Folder folder(dir / "missing");
  EXPECT_EQ(folder.size(), 0);
  EXPECT_EQ(folder.sha256(), std::nullopt);
  // Unlike a missing File, whose digest fails silently, a missing Folder also warns when its
  // digest is asked for.
  EXPECT_EQ(log.warnings().size(), 2u);
  EXPECT_EQ(folder.repr(), "<Folder " + (dir / "missing").str() + ">");
}

} // namespace
