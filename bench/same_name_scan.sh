#!/usr/bin/env bash
# Filename scans of trees where thousands of files share a name, as music and photo collections
# have them (a folder.jpg or copyright in every folder), timed with fennikin-cli:
#   4,000 x folder.jpg and 20,000 x copyright, one per folder;
#   the 100,000 names of bench/gen_names.py in folders of ten, every tenth folder also holding
#   folder.jpg; and the same 100,000 names alone.
# Each line gives the elapsed time, the peak resident memory, the number of groups, the size of
# the largest group and the discarded files. With a second build folder (an older program), the
# same scans run with it too, and the JSON outputs of the two programs are compared.
#
# usage: bench/same_name_scan.sh [BUILD_DIR] [OTHER_BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
other=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -x "$build/bin/fennikin-cli" ] || { echo "no $build/bin/fennikin-cli: build it first" >&2; exit 1; }

python3 bench/gen_names.py "$work/names.txt"
python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]

def touch(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, "wb").close()

for i in range(4000):
    touch(f"{work}/folder-jpg/{i:05d}/folder.jpg")
for i in range(20000):
    touch(f"{work}/copyright/{i:05d}/copyright")
names = [line.rstrip("\n") for line in open(f"{work}/names.txt", encoding="utf-8")]
for tree, covers in (("names-and-covers", True), ("names", False)):
    for index, name in enumerate(names):
        folder = f"{work}/{tree}/{index // 10:05d}"
        touch(f"{folder}/{name}")
        if covers and index % 100 == 0:
            touch(f"{folder}/folder.jpg")
PY

scan() { # program tree output
  /usr/bin/time -f "%e %M" -o "$work/time" "$1" --scan-type filename --min-size-kb 0 \
    --no-default-excludes --format json --quiet --output "$3" "$work/$2"
  read -r seconds peak_kb < "$work/time"
  python3 - "$3" "$2" "$seconds" "$peak_kb" <<'PY'
import json, sys
out, tree, seconds, peak_kb = sys.argv[1:]
result = json.load(open(out))
groups = result["groups"]
largest = max((len(g["files"]) for g in groups), default=0)
print(f"  {tree:17} {float(seconds):6.2f} s  {int(peak_kb) / 1024:7.1f} MB  "
      f"{len(groups):6d} groups, largest {largest:6d}, {result['discarded']:6d} discarded")
PY
}

for tree in folder-jpg copyright names-and-covers names; do
  echo "$tree:"
  echo -n "  this build  " && scan "$build/bin/fennikin-cli" "$tree" "$work/$tree.json"
  if [ -n "$other" ]; then
    echo -n "  other build " && scan "$other/bin/fennikin-cli" "$tree" "$work/$tree.other.json"
    if cmp -s "$work/$tree.json" "$work/$tree.other.json"; then
      echo "  outputs identical"
    else
      echo "  outputs differ"
    fi
  fi
done
