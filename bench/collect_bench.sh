#!/bin/bash
# Times the file walk of a scan (default exclusion list on, each file's size and time read)
# against `find TREE -type f -printf '%s %T@\n' > /dev/null` in the same run: warm cache,
# repetitions interleaved, medians compared. The target is a ratio of at most 1.5.
#
# Usage: bench/collect_bench.sh [BUILD_DIR] [TREE] [REPETITIONS]
#   BUILD_DIR  a Release build folder (configured with -DFENNIKIN_BENCH=ON); default build-bench
#   TREE       the generated tree; made by gen_tree.py when missing; default /tmp/fennikin-bench-tree
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
tree=${2:-/tmp/fennikin-bench-tree}
repetitions=${3:-9}

if [ ! -d "$tree" ]; then
  python3 "$here/gen_tree.py" "$tree"
fi
cmake --build "$build" --target collect_bench

# Warm the cache before anything is timed.
find "$tree" -type f -printf '%s %T@\n' >/dev/null

out=$(mktemp)
trap 'rm -f "$out"' EXIT
FENNIKIN_BENCH_TREE="$tree" "$build/bin/collect_bench" \
  --benchmark_repetitions="$repetitions" \
  --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$out" --benchmark_out_format=json

python3 - "$out" <<'EOF'
import json
import sys

with open(sys.argv[1]) as f:
    report = json.load(f)
medians = {}
for b in report["benchmarks"]:
    if b.get("aggregate_name") == "median":
        medians[b["run_name"].split("/")[0]] = b
collect, find = medians["BM_CollectTree"], medians["BM_FindTree"]
print(f"files collected: {int(collect['files'])}")
for label, key in (("wall", "real_time"), ("cpu", "cpu_ms")):
    c, f = collect[key], find[key]
    print(f"median {label:4}  collect: {c:7.1f} ms   find: {f:7.1f} ms   ratio: {c / f:.2f}")
EOF
