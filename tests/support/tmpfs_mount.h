#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

#include "tscommon/path.h"

namespace testing_support {

// A small tmpfs mounted on an existing folder while the object lives, for tests that need a
// second file system. Mounting needs root: without it, `skip_reason` says why and nothing is
// mounted; as root a failed mount is an error of the test machine, given by `error`.
class TmpfsMount {
public:
  explicit TmpfsMount(const tscommon::Path& folder) : folder_(folder.str()) {
    if (::geteuid() != 0) {
      skip_reason_ = "mounting a tmpfs needs root";
      return;
    }
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=16m,mode=0755") != 0) {
      error_ = "cannot mount a tmpfs on " + folder_ + ": " + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~TmpfsMount() {
    if (mounted_)
      ::umount2(folder_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& skip_reason() const { return skip_reason_; }
  const std::string& error() const { return error_; }

private:
  std::string folder_;
  bool mounted_ = false;
  std::string skip_reason_;
  std::string error_;
};

} // namespace testing_support

// In a test body: skips without root, fails when root could not mount.
#define FENNIKIN_REQUIRE_MOUNT(mount)                                                              \
  do {                                                                                             \
    if (!(mount).skip_reason().empty())                                                            \
      GTEST_SKIP() << (mount).skip_reason();                                                       \
    ASSERT_TRUE((mount).mounted()) << (mount).error();                                             \
  } while (false)
