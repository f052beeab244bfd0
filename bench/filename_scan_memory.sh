#!/usr/bin/env bash
# Memory of a Filename scan per file: fennikin-cli scans a tree of empty files with generated
# names (500,000 by default, in folders of 1,000) and its peak resident memory, less that of the
# same command on an empty folder, is divided by the number of files.
#
# usage: bench/filename_scan_memory.sh [COUNT] [TREE]    (defaults: 500000 bench/data/empty-names)
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-500000}
tree=${2:-bench/data/empty-names}
cli=build/bin/fennikin-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -x "$cli" ] || { echo "build the Release program first: ./run --help" >&2; exit 1; }

if [ ! -d "$tree" ]; then
  python3 bench/gen_names.py "$work/names.txt" --count "$count"
  python3 - "$work/names.txt" "$tree" <<'PY'
import os, sys
names, tree = sys.argv[1], sys.argv[2]
for index, name in enumerate(open(names, encoding="utf-8")):
    folder = os.path.join(tree, f"f{index // 1000:04d}")
    if index % 1000 == 0:
        os.makedirs(folder, exist_ok=True)
    open(os.path.join(folder, name.rstrip("\n")), "wb").close()
PY
fi
mkdir -p "$work/empty"

measure() {
  /usr/bin/time -f "%e %M" -o "$work/time" "$cli" --scan-type filename --min-size-kb 0 \
    --no-default-excludes --format json --quiet --output "$work/out.json" "$1"
  cat "$work/time"
}
read -r _ baseline_kb < <(measure "$work/empty")
read -r seconds peak_kb < <(measure "$tree")
files=$(find "$tree" -type f | wc -l)
groups=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["groups"]))' "$work/out.json")
awk -v f="$files" -v s="$seconds" -v p="$peak_kb" -v b="$baseline_kb" -v g="$groups" 'BEGIN {
  printf "files %d, groups %d, time %.2f s, peak %.1f MB, baseline %.1f MB, %.0f bytes per file\n",
         f, g, s, p / 1024, b / 1024, (p - b) * 1024 / f }'
