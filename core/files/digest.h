#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "tscommon/path.h"

namespace core {

using Digest = std::array<unsigned char, 16>;

// The digest of a regular file's whole contents, read in chunks; absent when the path is not a
// regular file or cannot be read.
std::optional<Digest> digest_whole_file(const tscommon::Path& path);

// The digest of up to `size` bytes from `offset`, fewer near the end of the file (the digest of
// nothing past it); absent when the file cannot be read or the range is negative. Music files ask
// for their whole audio data here, so the sample streams in chunks too.
std::optional<Digest> digest_file_sample(const tscommon::Path& path, std::int64_t offset,
                                         std::int64_t size);

// Digests a sequence of byte ranges as one: a folder's digest is that of its items' digests.
class DigestBuilder {
public:
  DigestBuilder();
  ~DigestBuilder();
  DigestBuilder(const DigestBuilder&) = delete;
  DigestBuilder& operator=(const DigestBuilder&) = delete;

  void update(const void* data, std::size_t size);
  Digest final();

private:
  struct Context;
  std::unique_ptr<Context> context_;
};

} // namespace core
