#!/usr/bin/env bash
# Full-file SHA-256 throughput of File::sha256 beside sha256sum on the same 1 GB file, warm cache for both.
# Usage: bench/digest_bench.sh [RUNS]. BUILD_DIR (default build-bench) is configured in Release.
# Both sides are given by wall-clock time and by CPU time (user + system), best of RUNS; on a
# machine that other work shares, the CPU figures are the ones to compare.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
build=${BUILD_DIR:-$root/build-bench}
data=$root/bench/data
file=$data/digest_1g.bin
size=$((1024 * 1024 * 1024))

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFENNIKIN_TESTS=OFF >/dev/null
cmake --build "$build" -j1 --target digest_bench >/dev/null

mkdir -p "$data"
if [[ ! -f $file || $(stat -c %s "$file") -ne $size ]]; then
  echo "creating $file"
  head -c "$size" /dev/urandom >"$file.tmp"
  mv "$file.tmp" "$file"
fi
# Warm the page cache so that both sides read from memory.
cat "$file" >/dev/null

max() { echo "if ($1 > $2) $1 else $2" | bc -l; }

sha256sum_wall=0
sha256sum_cpu=0
times=$(mktemp)
trap 'rm -f "$times"' EXIT
for ((i = 0; i < runs; i++)); do
  reference=$(/usr/bin/time -o "$times" -f '%e %U %S' sha256sum "$file" | cut -d' ' -f1)
  read -r wall user sys <"$times"
  sha256sum_wall=$(max "$sha256sum_wall" "$(echo "$size / $wall / 1000000" | bc -l)")
  sha256sum_cpu=$(max "$sha256sum_cpu" "$(echo "$size / ($user + $sys) / 1000000" | bc -l)")
done

read -r ours ours_wall ours_cpu < <("$build/bin/digest_bench" "$file" "$runs")

if [[ $ours != "$reference" ]]; then
  echo "digest mismatch: sha256sum $reference, File::sha256 $ours" >&2
  exit 1
fi
printf 'machine:   %s, %s cores, load %s\n' "$(lscpu | sed -n 's/^Model name: *//p')" "$(nproc)" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %10s %10s   (MB/s, best of %d)\n' '' wall cpu "$runs"
printf '%-10s %10.1f %10.1f\n' sha256sum "$sha256sum_wall" "$sha256sum_cpu"
printf '%-10s %10.1f %10.1f\n' File::sha256 "$ours_wall" "$ours_cpu"
printf '%-10s %9.1f%% %9.1f%%\n' ratio "$(echo "100 * $ours_wall / $sha256sum_wall" | bc -l)" \
  "$(echo "100 * $ours_cpu / $sha256sum_cpu" | bc -l)"
