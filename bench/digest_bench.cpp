// Full-contents digest throughput of File::sha256 on one file, for comparison with sha256sum.
// Usage: digest_bench FILE [RUNS]. Prints the digest, then the best throughput of RUNS runs in MB/s
// by wall-clock time and by process CPU time (the fair figure on a machine shared with others).
#include "core/files/file.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

namespace {

double cpu_seconds() {
  timespec now;
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [RUNS]\n", argv[0]);
    return 2;
  }
  const tscommon::Path path(argv[1]);
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  struct stat st;
  if (::stat(argv[1], &st) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  double best_wall = 0;
  double best_cpu = 0;
  std::optional<core::Digest> digest;
  for (int run = 0; run < runs; ++run) {
    // A new File each run: the digest is read once per object and then kept.
    core::File file(path);
    auto start = std::chrono::steady_clock::now();
    double cpu_start = cpu_seconds();
    digest = file.sha256();
    double cpu = cpu_seconds() - cpu_start;
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!digest) {
      std::fprintf(stderr, "cannot read %s\n", argv[1]);
      return 1;
    }
    double megabytes = static_cast<double>(st.st_size) / 1e6;
    best_wall = std::max(best_wall, megabytes / elapsed.count());
    best_cpu = std::max(best_cpu, megabytes / cpu);
  }
  for (unsigned char byte : *digest)
    std::printf("%02x", byte);
  std::printf(" %.1f %.1f\n", best_wall, best_cpu);
  return 0;
}
