#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "tscommon/path.h"

namespace core {

// A SHA-256 digest. Contents are equal only when their bytes are: a digest that collisions can be
// made for at will would let a contents scan call two different files identical, and a later
// deletion or link would destroy the only copy of one of them.
using Digest = std::array<unsigned char, 32>;

// The digest of zero bytes: the sample of a file that ends before its sample begins.
const Digest& empty_digest();

// The digest of a regular file's whole contents, read in chunks; absent when the path is not a
// regular file, cannot be read, or the parallel work it runs in was cancelled (checked between
// chunks, so that a long read stops soon after).
std::optional<Digest> digest_whole_file(const tscommon::Path& path);

// The digest of up to `size` bytes from `offset`, fewer near the end of the file (the digest of
// nothing past it); absent when the file cannot be read or the range is negative. Music files ask
// for their whole audio data here, so the sample streams in chunks too.
std::optional<Digest> digest_file_sample(const tscommon::Path& path, std::int64_t offset,
                                         std::int64_t size);

// Both digests of a file from one pass over it: what a small file costs in two openings and two
// reads otherwise. Either may be absent for the reasons above.
struct SampleAndWhole {
  std::optional<Digest> sample;
  std::optional<Digest> whole;
};
SampleAndWhole digest_sample_and_whole(const tscommon::Path& path, std::int64_t offset,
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
