#!/usr/bin/env bash
# Contents scans at scale, warm page cache, each side timed in the same run with the runs
# alternating, medians of ROUNDS (peak memory is the maximum resident set size):
#   1. 100,000 files in 7,500 folders, 10,000 small ones sharing 100 sizes (half of each size
#      equal, half decoys), the others of sizes no other file has (sparse, so nothing is
#      written): fennikin-cli beside `find -printf '%s %T@\n'`, without and with a filled digest
#      cache. Target: at most 1.5 times find.
#   2. The collect benchmark's tree (gen_tree.py: 100,000 files in 5,000 folders) with 20 of its
#      sub-trees copied: a folder scan beside a contents scan of the same files. Target: at most
#      1.5 times the contents scan.
#   3. 2,000, 10,000 and 50,000 identical small files in one folder: fennikin-cli beside
#      jdupes -r. Target: one group, at most 1.5 times jdupes' time and under 200 MB.
#
# usage: bench/contents_scan_scale.sh [BUILD_DIR] [ROUNDS]   (defaults: build-bench 5)
# BUILD_DIR is a Release build holding bin/fennikin-cli. The trees go to $FENNIKIN_BENCH_DATA
# (default /tmp/fennikin-scale) and are kept for the next run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
rounds=${2:-5}
cli=$(cd "$build" && pwd)/bin/fennikin-cli
data=${FENNIKIN_BENCH_DATA:-/tmp/fennikin-scale}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -x "$cli" ] || { echo "no $cli: build fennikin-cli in a Release build first" >&2; exit 1; }
command -v jdupes >/dev/null || { echo "jdupes is missing: scripts/install-deps --bench" >&2; exit 1; }
mkdir -p "$data"

# scan TYPE CACHE TREE: sets $command to a scan as a user runs it, to $work/out.json
scan() {
  local type=$1 cache=$2 tree=$3
  local cache_args=(--no-digest-cache)
  [ "$cache" = none ] || cache_args=(--digest-cache "$cache")
  command=("$cli" --scan-type "$type" --min-size-kb 0 --no-default-excludes "${cache_args[@]}"
    --quiet --format json --output "$work/out.json" "$tree")
}

# timed NAME COMMAND...: appends "seconds peak-kB" of one run to $work/NAME
timed() {
  local name=$1; shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null 2>&1 || true
  cat "$work/time" >> "$work/$name"
}

# summary NAME: "median-seconds peak-MB" of the runs of NAME
summary() {
  sort -n "$work/$1" | awk '{ s[NR] = $1; if ($2 > m) m = $2 } END {
    printf "%.3f %.1f", (NR % 2 ? s[(NR + 1) / 2] : (s[NR / 2] + s[NR / 2 + 1]) / 2), m / 1024 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

report() { # report NAME YARDSTICK TEXT
  read -r ours ours_mb <<< "$(summary "$1")"
  read -r theirs theirs_mb <<< "$(summary "$2")"
  printf "%-46s %7.3f s %7.1f MB | %-10s %7.3f s %7.1f MB | ratio %s\n" "$3" "$ours" "$ours_mb" \
    "$2" "$theirs" "$theirs_mb" "$(ratio "$ours" "$theirs")"
}

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); $rounds rounds, warm cache"

# 1. 100,000 files in 7,500 folders.
big=$data/files100k
if [ ! -d "$big" ]; then
  python3 - "$big" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(7)
folders = [os.path.join(root, "d%02d" % (i // 100), "s%03d" % (i % 100)) for i in range(7500)]
for folder in folders:
    os.makedirs(folder)
for i in range(90_000):
    # Sizes no other file has: sparse, so the tree costs no disk.
    with open(os.path.join(rng.choice(folders), "unique%05d.bin" % i), "wb") as f:
        f.truncate(200_000 + 13 * i)
for i in range(10_000):
    size = 1000 + i % 100
    # Half of each size are equal files, half decoys that differ in their last bytes.
    tail = b"same" if (i // 100) % 2 == 0 else b"%04d" % i
    with open(os.path.join(rng.choice(folders), "small%05d.bin" % i), "wb") as f:
        f.write(b"s" * (size - 4) + tail)
PY
fi
find "$big" -printf '%s %T@\n' > /dev/null
scan contents "$work/big.db" "$big" && "${command[@]}"
for _ in $(seq "$rounds"); do
  timed find find "$big" -printf '%s %T@\n'
  scan contents none "$big" && timed big-nocache "${command[@]}"
  timed find find "$big" -printf '%s %T@\n'
  scan contents "$work/big.db" "$big" && timed big-cache "${command[@]}"
done
report big-nocache find "100,000 files, no digest cache"
report big-cache find "100,000 files, digest cache filled"

# 2. A folder scan beside a contents scan of the same files.
collect=$data/collect-copied
if [ ! -d "$collect" ]; then
  python3 "$here/gen_tree.py" "$collect.tmp" > /dev/null
  # Copies of 20 folders without sub-folders beside the originals: whole folders for the
  # folder scan to find.
  find "$collect.tmp" -mindepth 3 -type d -links 2 -name 'folder_*' | sort | sed -n 1,20p |
    while read -r folder; do cp -a "$folder" "$folder-copy"; done
  mv "$collect.tmp" "$collect"
fi
find "$collect" -printf '%s %T@\n' > /dev/null
for _ in $(seq "$rounds"); do
  scan contents none "$collect" && timed contents "${command[@]}"
  scan folders none "$collect" && timed folders "${command[@]}"
done
echo "tree: $(find "$collect" -type f | wc -l) files in $(find "$collect" -type d | wc -l) folders"
report folders contents "folder scan beside a contents scan"

# 3. Identical small files in one folder.
for count in 2000 10000 50000; do
  same=$data/same$count
  if [ ! -d "$same" ]; then
    mkdir -p "$same.tmp"
    (cd "$same.tmp" && seq -f 'f%06g' "$count" | xargs sh -c 'for n; do echo same > "$n"; done' sh)
    mv "$same.tmp" "$same"
  fi
  find "$same" -type f -exec cat {} + > /dev/null
  scan contents none "$same"
  for _ in $(seq "$rounds"); do
    timed "ours$count" "${command[@]}"
    timed jdupes jdupes -r -q "$same"
  done
  "${command[@]}"
  groups=$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))["groups"]))' \
    "$work/out.json")
  report "ours$count" jdupes "$count identical files ($groups group)"
  rm -f "$work/jdupes"
done
