#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

#include "tscommon/path.h"

namespace testing_support {

// A file system mounted on an existing folder while the object lives, for tests that need a
// second file system or a second route to one folder. Mounting needs root: without it,
// `skip_reason` says why and nothing is mounted; as root a failed mount is an error of the test
// machine, given by `error`.
class TestMount {
public:
  ~TestMount() {
    if (mounted_)
      ::umount2(folder_.c_str(), MNT_DETACH);
  }
  TestMount(const TestMount&) = delete;
  TestMount& operator=(const TestMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& skip_reason() const { return skip_reason_; }
  const std::string& error() const { return error_; }

protected:
  TestMount(const char* source, const tscommon::Path& folder, const char* type, unsigned long flags,
            const char* options)
      : folder_(folder.str()) {
    if (::geteuid() != 0) {
      skip_reason_ =
          std::string("mounting ") + (type ? "a " + std::string(type) : "a folder") + " needs root";
      return;
    }
    if (::mount(source, folder_.c_str(), type, flags, options) != 0) {
      error_ = "cannot mount on " + folder_ + ": " + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }

private:
  std::string folder_;
  bool mounted_ = false;
  std::string skip_reason_;
  std::string error_;
};

// A small tmpfs of its own.
class TmpfsMount : public TestMount {
public:
  explicit TmpfsMount(const tscommon::Path& folder)
      : TestMount("tmpfs", folder, "tmpfs", 0, "size=16m,mode=0755") {}
};

// The folder `source` seen a second time at `folder`: same device, same inodes.
class BindMount : public TestMount {
public:
  BindMount(const tscommon::Path& source, const tscommon::Path& folder)
      : TestMount(source.str().c_str(), folder, nullptr, MS_BIND, nullptr) {}
};

} // namespace testing_support

// In a test body: skips without root, fails when root could not mount.
#define FENNIKIN_REQUIRE_MOUNT(mount)                                                              \
  do {                                                                                             \
    if (!(mount).skip_reason().empty())                                                            \
      GTEST_SKIP() << (mount).skip_reason();                                                       \
    ASSERT_TRUE((mount).mounted()) << (mount).error();                                             \
  } while (false)
