#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/selection/folder_walk.h"

namespace cli {

// Where the report goes, checked before the scan so that a mistake costs no scan time.
//
// Standard output (and /dev/stdout, /dev/fd/N, /proc/self/fd/N, which name a descriptor of this
// process) is written to its descriptor; anything else that is not a regular file (a FIFO, a
// character device) is opened and written through; a regular file, or a name that does not exist
// yet, is replaced atomically, at the real path when the name is a symbolic link.
class Output {
public:
  static Output standard_output();
  // UsageError for an empty name, a folder, a missing folder, or a place that cannot be written.
  static Output file(const std::string& name);

  // The regular file that the report will replace; the scan must not have found it.
  const std::optional<core::FileIdentity>& replaced() const { return replaced_; }
  const std::string& name() const { return name_; }
  // std::runtime_error naming the output and the system's reason when a write, the final flush
  // or the close fails.
  void write(std::string_view report) const;

private:
  enum class Kind { descriptor, write_through, replace };

  Output(Kind kind, std::string name) : kind_(kind), name_(std::move(name)) {}

  Kind kind_;
  // As the user gave it; for replace, the path replaced.
  std::string name_;
  int descriptor_ = -1;
  std::optional<core::FileIdentity> replaced_;
};

// Gives the standard descriptors that the process was started without a stand-in: output that
// cannot be written (so that writing the report fails as it should) and /dev/null for the others.
// Without it the first file the scan opens would become standard output.
void occupy_closed_standard_descriptors();

} // namespace cli
