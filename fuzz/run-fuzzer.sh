#!/usr/bin/env bash
# Builds one of the picture-header fuzzers with clang and runs it, starting from the JPEG files
# beside the readers' tests. Usage: fuzz/run-fuzzer.sh [exif|jpeg_size [RUNS [libFuzzer options...]]]
# The fuzzer defaults to exif, RUNS to 10 million executions. The inputs it finds go to
# build-fuzz/NAME-corpus, which is not committed; a crash leaves its input in the current folder
# and makes the script fail.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
name=${1:-exif}
shift || true
runs=${1:-10000000}
shift || true

"$root/scripts/install-deps" --tests
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFENNIKIN_FUZZ=ON -DFENNIKIN_TESTS=OFF -DFENNIKIN_BENCH=OFF >/dev/null
cmake --build "$build" --target "${name}_fuzzer" -j2

corpus=$build/$name-corpus
mkdir -p "$corpus"
# 8 KiB lets inputs reach past the 4 KiB in which the EXIF header is searched.
exec "$build/bin/${name}_fuzzer" -runs="$runs" -max_len=8192 -print_final_stats=1 "$@" \
  "$corpus" "$root/tests/data/pictures"
