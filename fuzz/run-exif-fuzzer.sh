#!/usr/bin/env bash
# Builds the EXIF reader's fuzzer with clang and runs it, starting from the JPEG files beside the
# reader's tests. Usage: fuzz/run-exif-fuzzer.sh [RUNS [libFuzzer options...]]
# RUNS defaults to 10 million executions. The inputs it finds go to build-fuzz/exif-corpus, which
# is not committed; a crash leaves its input in the current folder and makes the script fail.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
runs=${1:-10000000}
shift || true

"$root/scripts/install-deps" --tests
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFENNIKIN_FUZZ=ON -DFENNIKIN_TESTS=OFF -DFENNIKIN_BENCH=OFF >/dev/null
cmake --build "$build" --target exif_fuzzer -j2

corpus=$build/exif-corpus
mkdir -p "$corpus"
# 8 KiB lets inputs reach past the 4 KiB in which the EXIF header is searched.
exec "$build/bin/exif_fuzzer" -runs="$runs" -max_len=8192 -print_final_stats=1 "$@" \
  "$corpus" "$root/tests/data/pictures"
