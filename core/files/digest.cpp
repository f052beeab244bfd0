#include "core/files/digest.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "tscommon/fd.h"
#include "tscommon/parallel.h"

namespace core {
namespace {

using tscommon::Fd;

constexpr size_t CHUNK_SIZE = 1 << 20;

// Opens a regular file for reading; -1 otherwise. O_NONBLOCK keeps a fifo from blocking the open,
// and anything but a regular file (a fifo, a device that never ends) has no digest.
int open_regular(const tscommon::Path& path) {
  int fd = ::open(path.str().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// One read buffer per thread, kept: digests are read file after file, often on several threads,
// and a fresh megabyte per file costs more than hashing a small file.
unsigned char* chunk_buffer() {
  thread_local auto buffer = std::make_unique_for_overwrite<unsigned char[]>(CHUNK_SIZE);
  return buffer.get();
}

// Reads `fd` from `offset` to its end or to `offset + limit`, handing each chunk to `take`;
// false on a read error or cancellation.
template <class Take>
bool read_chunks(int fd, std::int64_t offset, std::int64_t limit, size_t chunk, Take&& take) {
  unsigned char* buffer = chunk_buffer();
  while (limit > 0) {
    if (tscommon::stop_requested())
      return false;
    const size_t wanted = static_cast<size_t>(std::min<std::int64_t>(limit, std::int64_t(chunk)));
    ssize_t got = ::pread(fd, buffer, wanted, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (got == 0)
      break;
    take(buffer, static_cast<size_t>(got), offset);
    offset += got;
    limit -= got;
  }
  return true;
}

struct EvpCtxDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// The part of [offset, offset + size) that `data` at `at` covers, fed to `digest`.
void feed_overlap(DigestBuilder& digest, const unsigned char* data, size_t length, std::int64_t at,
                  std::int64_t offset, std::int64_t size) {
  const std::int64_t begin = std::max(at, offset);
  const std::int64_t end = std::min(at + std::int64_t(length), offset + size);
  if (begin < end)
    digest.update(data + (begin - at), static_cast<size_t>(end - begin));
}

} // namespace

struct DigestBuilder::Context {
  std::unique_ptr<EVP_MD_CTX, EvpCtxDeleter> ctx{EVP_MD_CTX_new()};
};

DigestBuilder::DigestBuilder() : context_(std::make_unique<Context>()) {
  if (!context_->ctx || EVP_DigestInit_ex(context_->ctx.get(), EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 digest is not available");
}

DigestBuilder::~DigestBuilder() = default;

void DigestBuilder::update(const void* data, size_t size) {
  if (EVP_DigestUpdate(context_->ctx.get(), data, size) != 1)
    throw std::runtime_error("SHA-256 digest failed");
}

Digest DigestBuilder::final() {
  Digest digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context_->ctx.get(), digest.data(), &length) != 1 ||
      length != digest.size())
    throw std::runtime_error("SHA-256 digest failed");
  return digest;
}

const Digest& empty_digest() {
  static const Digest empty = DigestBuilder().final();
  return empty;
}

std::optional<Digest> digest_whole_file(const tscommon::Path& path) {
  Fd fd(open_regular(path));
  if (fd.get() < 0)
    return std::nullopt;
  ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  DigestBuilder digest;
  const bool read = read_chunks(
      fd.get(), 0, INT64_MAX, CHUNK_SIZE,
      [&](const unsigned char* data, size_t length, std::int64_t) { digest.update(data, length); });
  if (!read)
    return std::nullopt;
  return digest.final();
}

std::optional<Digest> digest_file_sample(const tscommon::Path& path, std::int64_t offset,
                                         std::int64_t size) {
  if (offset < 0 || size < 0)
    return std::nullopt;
  Fd fd(open_regular(path));
  if (fd.get() < 0)
    return std::nullopt;
  DigestBuilder digest;
  const bool read = read_chunks(
      fd.get(), offset, size, CHUNK_SIZE,
      [&](const unsigned char* data, size_t length, std::int64_t) { digest.update(data, length); });
  if (!read)
    return std::nullopt;
  return digest.final();
}

SampleAndWhole digest_sample_and_whole(const tscommon::Path& path, std::int64_t offset,
                                       std::int64_t size) {
  Fd fd(open_regular(path));
  if (fd.get() < 0)
    return {};
  ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  const bool valid_range = offset >= 0 && size >= 0;
  DigestBuilder sample;
  DigestBuilder whole;
  const bool read = read_chunks(fd.get(), 0, INT64_MAX, CHUNK_SIZE,
                                [&](const unsigned char* data, size_t length, std::int64_t at) {
                                  whole.update(data, length);
                                  if (valid_range)
                                    feed_overlap(sample, data, length, at, offset, size);
                                });
  if (!read)
    return {};
  SampleAndWhole digests;
  if (valid_range)
    digests.sample = sample.final();
  digests.whole = whole.final();
  return digests;
}

} // namespace core
