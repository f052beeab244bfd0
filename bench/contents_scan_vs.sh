#!/usr/bin/env bash
# Times a contents scan of fennikin-cli beside jdupes and rmlint on the same generated tree, with a
# cold page cache (as root: caches dropped before each run) and with a warm one, and checks that
# the three agree on which files are duplicates. Peak memory is the maximum resident set size.
#
# The yardstick is `cat` of the files whose size another file shares: what any tool that
# confirms its matches must read at least.
#
# usage: bench/contents_scan_vs.sh [TREE] [FILES] [TOTAL_MB]    (defaults: bench/data/dupes 20000 1536)
# FENNIKIN_CLI names the program to time (default: build/bin/fennikin-cli, a Release build).
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:-bench/data/dupes}
files=${2:-20000}
total_mb=${3:-1536}
cli=${FENNIKIN_CLI:-$(pwd)/build/bin/fennikin-cli}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[ -x "$cli" ] || { echo "build the Release program first: ./run --help" >&2; exit 1; }
if [ ! -d "$tree" ]; then
  python3 bench/gen_dupes_tree.py "$tree" --files "$files" --total-mb "$total_mb"
fi
tree=$(cd "$tree" && pwd)

can_drop=false
if [ "$(id -u)" -eq 0 ] && [ -w /proc/sys/vm/drop_caches ]; then can_drop=true; fi

# run NAME CACHE COMMAND...: prints "NAME CACHE seconds peak-MB"; the output goes to $work/NAME.out
run() {
  local name=$1 cache=$2; shift 2
  if [ "$cache" = cold ]; then sync; echo 3 > /proc/sys/vm/drop_caches; fi
  # From the scratch folder: rmlint leaves scripts of its own in the current folder.
  local out=$work/$name.out
  [ "$name" = cat ] && out=/dev/null
  (cd "$work" && /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$out" 2>/dev/null) || true
  read -r seconds kb < "$work/time"
  awk -v n="$name" -v c="$cache" -v s="$seconds" -v k="$kb" \
    'BEGIN { printf "%-14s %-5s %8.2f s %8.1f MB\n", n, c, s, k / 1024 }'
}

# The files whose size another file shares, one path a line.
find "$tree" -type f -printf '%s %p\n' | awk '{ size = $1; sub(/^[0-9]+ /, ""); n[size]++;
  paths[size] = paths[size] $0 "\n" } END { for (s in n) if (n[s] > 1) printf "%s", paths[s] }' \
  > "$work/colliding"
echo "size-colliding files: $(wc -l < "$work/colliding"), $(tr '\n' '\0' < "$work/colliding" |
  du -ch --files0-from=- | tail -1 | cut -f1)"

caches=(warm)
$can_drop && caches=(cold warm)
echo "tree: $tree ($(find "$tree" -type f | wc -l) files, $(du -sh "$tree" | cut -f1)); $(nproc) cores"
for cache in "${caches[@]}"; do
  [ "$cache" = warm ] && cat "$tree"/*/*/* > /dev/null
  run fennikin-cli "$cache" "$cli" --scan-type contents --min-size-kb 0 --no-default-excludes \
    --no-digest-cache --format json --quiet "$tree"
  # A rescan with the digest cache, filled by the run before it.
  "$cli" --scan-type contents --min-size-kb 0 --no-default-excludes --digest-cache \
    "$work/digests.db" --quiet "$tree" > /dev/null
  run cli+cache "$cache" "$cli" --scan-type contents --min-size-kb 0 --no-default-excludes \
    --digest-cache "$work/digests.db" --format json --quiet "$tree"
  run jdupes "$cache" jdupes -r -q "$tree"
  run cat "$cache" xargs -d '\n' -a "$work/colliding" cat
  run rmlint "$cache" rmlint -T df --no-progress "$tree"
done

# The sets of files that have a duplicate, as each tool sees them.
python3 - "$work" <<'PY'
import json, sys, os
work = sys.argv[1]
ours = {f["path"] for g in json.load(open(os.path.join(work, "fennikin-cli.out")))["groups"] for f in g["files"]}
def listed_paths(name):
    # jdupes: groups of paths separated by blank lines. rmlint: "ls 'path'" for each original and
    # "rm 'path'" for each duplicate, among lines of its own.
    paths = set()
    for line in open(os.path.join(work, name), errors="surrogateescape"):
        line = line.strip()
        if line.startswith("/"):
            paths.add(line)
        elif line[:4] in ("ls '", "rm '") and line.endswith("'"):
            paths.add(line[4:-1].replace("'\\''", "'"))
    return paths
theirs = listed_paths("jdupes.out")
rmlint = listed_paths("rmlint.out")
print(f"duplicate files: fennikin-cli {len(ours)}, jdupes {len(theirs)}, rmlint {len(rmlint)}")
print("agrees with jdupes:", ours == theirs, "| agrees with rmlint:", ours == rmlint)
if ours != theirs:
    print("only ours:", sorted(ours - theirs)[:5], "only jdupes:", sorted(theirs - ours)[:5])
PY
