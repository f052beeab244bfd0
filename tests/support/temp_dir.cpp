/*
 * Makes a uniquely named folder, fills it with files and folders on request, and deletes the whole
 * tree in the destructor. The creating methods join a relative path to the folder, make missing
 * parents and return the full path. Reading a file back is a free function that works on any path.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <utime.h>

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  // mkdtemp replaces the six X in place, so the string must be writable and holds the real name
  // afterwards.
  std::string templ = (fs::temp_directory_path() / "fennikin-test-XXXXXX").string();
  if (!::mkdtemp(templ.data()))
    throw std::runtime_error("cannot create a temporary folder");
  path_ = tscommon::Path(templ);
}

TempDir::~TempDir() {
  // Errors go here instead of being thrown, since an exception leaving a destructor would end the
  // program.
  std::error_code ignored;
  // Tests make folders unreadable; give the rights back so that everything can go.
  for (auto it = fs::recursive_directory_iterator(
           path_.str(), fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // is_directory follows links, so without the second test a link would change the rights of a
    // folder outside the tree. The rights are added before the increment steps into the folder.
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  ::chmod(path_.str().c_str(), 0700);
  fs::remove_all(path_.str(), ignored);
}

tscommon::Path TempDir::create_file(std::string_view relative, std::string_view bytes,
                                    double mtime) const {
  tscommon::Path target = *this / relative;
  fs::create_directories(fs::path(target.parent().str()));
  std::ofstream out(target.str(), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // This must follow the close, because a later flush would set the time to now. Fractions are
  // dropped: 12.9 becomes 12.
  if (mtime >= 0) {
    struct utimbuf times {
      static_cast<time_t>(mtime), static_cast<time_t>(mtime)
    };
    ::utime(target.str().c_str(), &times);
  }
  return target;
}

tscommon::Path TempDir::create_folder(std::string_view relative) const {
  tscommon::Path target = *this / relative;
  fs::create_directories(fs::path(target.str()));
  return target;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string read_file(const tscommon::Path& path) {
  std::ifstream in(path.str(), std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

} // namespace testing_support
