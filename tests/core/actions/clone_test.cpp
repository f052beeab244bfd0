/*
 * Checks that replacing a duplicate by a clone makes two files share disk blocks while they stay
 * separate files, and that a clone is refused where it cannot work or the bytes differ. Sharing
 * needs a file system that supports it, so XfsImage makes one in an image file and mounts it for
 * the length of the test. The opposite case uses a tmpfs mount. Both tests first pass through
 * FENNIKIN_REQUIRE_MOUNT, as their checks mean nothing without the mount.
 */
#include "core/actions/link.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/actions/action_errors.h"
#include "core/actions/delete_dupe.h"
#include "support/temp_dir.h"
#include "support/test_mount.h"

namespace {

using testing_support::read_file;
using testing_support::TempDir;
using tscommon::Path;

// The output of a command line made of fixed words and our own temporary paths.
std::string run(const std::string& command) {
  // Only standard output is returned. A command that cannot be started gives an empty string, and
  // its exit status is not looked at.
  std::string out;
  // A stream from popen must be closed with pclose, which also waits for the command to end.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe)
    return out;
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
    out.append(buffer.data(), n);
  return out;
}

// An XFS image, with shared-block support, loop-mounted on a folder of its own.
class XfsImage {
public:
  // The constructor reports trouble through its fields and does not throw. It ends in one of three
  // states: mounted, a reason to skip, or an error.
  explicit XfsImage(const TempDir& dir) : image_(dir / "xfs.img"), folder_(dir / "xfs") {
    if (::geteuid() != 0) {
      skip_reason_ = "mounting an XFS image needs root";
      return;
    }
    // The shell prints where it found the tool, or nothing at all.
    if (run("command -v mkfs.xfs").empty()) {
      error_ = "mkfs.xfs is missing (scripts/install-deps --tests installs xfsprogs)";
      return;
    }
    folder_.mkdir();
    // XFS wants 300 MB at least; the image file is sparse.
    const std::string img = "'" + image_.str() + "'";
    // Each step needs the one before it, and the chain stops at the first failure. The quotes keep
    // a path with spaces in one word.
    if (std::system(("truncate -s 320M " + img).c_str()) != 0 ||
        std::system(("mkfs.xfs -q -m reflink=1 " + img + " >/dev/null 2>&1").c_str()) != 0 ||
        std::system(("mount -o loop " + img + " '" + folder_.str() + "' 2>/dev/null").c_str()) !=
            0) {
      error_ = "cannot make or mount the XFS image";
      return;
    }
    mounted_ = true;
  }
  ~XfsImage() {
    // Only a mount that was made is undone. Declare the image after its TempDir, so that it is
    // unmounted before that folder object is destroyed.
    if (mounted_)
      std::system(("umount '" + folder_.str() + "'").c_str());
  }
  // A copy would unmount the same folder a second time.
  XfsImage(const XfsImage&) = delete;
  XfsImage& operator=(const XfsImage&) = delete;

  const Path& folder() const { return folder_; }
  bool mounted() const { return mounted_; }
  const std::string& skip_reason() const { return skip_reason_; }
  const std::string& error() const { return error_; }

private:
  Path image_;
  Path folder_;
  bool mounted_ = false;
  std::string skip_reason_;
  std::string error_;
};

// The pattern repeats every 251 bytes, which does not divide a block size: byte 4096 has offset 80
// from the seed, not 0, so neighbouring blocks differ.
std::string bytes_of(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>(seed + static_cast<char>(i % 251));
  return bytes;
}

// The function returns void because the ASSERT macros leave it with a plain return. A failure ends
// this function, not the calling test.
void write_file(const Path& path, const std::string& bytes) {
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.str().c_str(), "wb"), std::fclose);
  ASSERT_TRUE(out);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out.get()), bytes.size());
}

TEST(Clone, SharesTheBlocksOfEqualFilesOnXfs) {
  TempDir dir;
  XfsImage xfs(dir);
  FENNIKIN_REQUIRE_MOUNT(xfs);
  const Path ref = xfs.folder() / Path("ref.bin");
  const Path dupe = xfs.folder() / Path("dupe.bin");
  const Path other = xfs.folder() / Path("other.bin");
  // Larger than one call of the kernel may share, and not a whole number of blocks.
  const std::string bytes = bytes_of(3 * 1024 * 1024 + 1234, 'a');
  write_file(ref, bytes);
  write_file(dupe, bytes);
  std::string differing = bytes;
  // One bit changes 2 MiB into the file, so the size stays equal and a comparison of the beginning
  // alone would find no difference.
  differing[2 * 1024 * 1024] ^= 1;
  write_file(other, differing);
  ::sync();
  const struct stat before = dupe.stat();

  EXPECT_EQ(core::clone_unsupported_reason(dupe), std::nullopt);
  core::File dupe_file(dupe);
  core::File ref_file(ref);
  dupe_file.read_all_info({"size", "mtime"});
  core::DeleteOptions options;
  options.link = core::LinkType::Clone;
  core::delete_dupe(dupe_file, ref_file, options);

  EXPECT_EQ(read_file(ref), bytes);
  EXPECT_EQ(read_file(dupe), bytes);
  const struct stat after = dupe.stat();
  // The same inode with a link count of 1 means that the duplicate is still its own file: neither
  // replaced by a new one nor turned into a hard link.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 1U);
  ::sync();
  // filefrag lists the extents with their flags. The sync before it has the data written out, so
  // that the extents have their final places.
  EXPECT_NE(run("filefrag -v '" + dupe.str() + "'").find("shared"), std::string::npos);
  EXPECT_NE(run("filefrag -v '" + ref.str() + "'").find("shared"), std::string::npos);

  // The kernel compares the bytes itself.
  EXPECT_THROW(core::clone_from_reference(other, ref), core::ContentsDifferError);
  // A refused clone must leave the file as it was.
  EXPECT_EQ(read_file(other), differing);
}

TEST(Clone, UnsupportedWhereTheFileSystemCannotShareBlocks) {
  TempDir dir;
  dir.create_folder("tmpfs");
  testing_support::TmpfsMount tmpfs(dir / "tmpfs");
  FENNIKIN_REQUIRE_MOUNT(tmpfs);
  const Path file = dir.create_file("tmpfs/a.txt", "bytes");
  const std::optional<std::string> reason = core::clone_unsupported_reason(file);
  ASSERT_TRUE(reason);
  EXPECT_NE(reason->find("cannot share blocks"), std::string::npos) << *reason;
  // A path that does not exist gives a reason too, instead of an exception.
  EXPECT_TRUE(core::clone_unsupported_reason(dir / "missing"));
}

} // namespace
