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

namespace core {
namespace {

using tscommon::Fd;

constexpr size_t MD5_CHUNK_SIZE = 1 << 20;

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
  thread_local auto buffer = std::make_unique_for_overwrite<unsigned char[]>(MD5_CHUNK_SIZE);
  return buffer.get();
}

struct EvpCtxDeleter {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

} // namespace

struct DigestBuilder::Context {
  std::unique_ptr<EVP_MD_CTX, EvpCtxDeleter> ctx{EVP_MD_CTX_new()};
};

DigestBuilder::DigestBuilder() : context_(std::make_unique<Context>()) {
  if (!context_->ctx || EVP_DigestInit_ex(context_->ctx.get(), EVP_md5(), nullptr) != 1)
    throw std::runtime_error("MD5 digest is not available");
}

DigestBuilder::~DigestBuilder() = default;

void DigestBuilder::update(const void* data, size_t size) {
  if (EVP_DigestUpdate(context_->ctx.get(), data, size) != 1)
    throw std::runtime_error("MD5 digest failed");
}

Digest DigestBuilder::final() {
  Digest digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context_->ctx.get(), digest.data(), &length) != 1 ||
      length != digest.size())
    throw std::runtime_error("MD5 digest failed");
  return digest;
}

std::optional<Digest> digest_whole_file(const tscommon::Path& path) {
  Fd fd(open_regular(path));
  if (fd.get() < 0)
    return std::nullopt;
  ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  unsigned char* buffer = chunk_buffer();
  DigestBuilder md5;
  for (;;) {
    ssize_t got = ::read(fd.get(), buffer, MD5_CHUNK_SIZE);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return std::nullopt;
    }
    if (got == 0)
      return md5.final();
    md5.update(buffer, static_cast<size_t>(got));
  }
}

std::optional<Digest> digest_file_sample(const tscommon::Path& path, std::int64_t offset,
                                         std::int64_t size) {
  if (offset < 0 || size < 0)
    return std::nullopt;
  Fd fd(open_regular(path));
  if (fd.get() < 0)
    return std::nullopt;
  size_t chunk = static_cast<size_t>(std::min<std::int64_t>(size, MD5_CHUNK_SIZE));
  unsigned char* buffer = chunk_buffer();
  DigestBuilder md5;
  while (size > 0) {
    size_t wanted =
        static_cast<size_t>(std::min<std::int64_t>(size, static_cast<std::int64_t>(chunk)));
    ssize_t got = ::pread(fd.get(), buffer, wanted, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return std::nullopt;
    }
    if (got == 0)
      break;
    md5.update(buffer, static_cast<size_t>(got));
    offset += got;
    size -= got;
  }
  return md5.final();
}

} // namespace core
