#!/bin/bash
# Times the desktop application's start-up on the offscreen platform: from starting the process
# to the main window shown (the "Main window shown" line the program logs in debug mode), with a
# fresh settings store and data folder holding one folder selection. One warm-up run, then
# REPETITIONS runs; each run ends with SIGTERM. The target is under 0.5 s warm.
#
# Usage: bench/startup_bench.sh [BUILD_DIR] [REPETITIONS]
#   BUILD_DIR  a Release build folder; default build-bench
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
repetitions=${2:-10}
cmake --build "$build" --target fennikin >/dev/null
program="$build/bin/fennikin"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config/Tarnwick Software" "$work/data/Tarnwick Software/Fennikin" "$work/scan"
mkdir -p "$work/scan/a" "$work/scan/b" "$work/scan/c"

one_run() {
  printf '[General]\nDebugMode=true\n' >"$work/config/Tarnwick Software/Fennikin.conf"
  printf '<directories><root_directory path="%s"/></directories>' "$work/scan" \
    >"$work/data/Tarnwick Software/Fennikin/last_directories.xml"
  local log="$work/data/Tarnwick Software/Fennikin/debug.log"
  rm -f "$log"
  local start
  start=$(date +%s.%N)
  XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" \
    QT_QPA_PLATFORM=offscreen "$program" 2>/dev/null &
  local pid=$!
  local line=""
  for _ in $(seq 1 2000); do
    line=$(grep -m1 'Main window shown' "$log" 2>/dev/null || true)
    [ -n "$line" ] && break
    sleep 0.005
  done
  kill -TERM "$pid"
  wait "$pid"
  [ -n "$line" ] || { echo "the window never showed" >&2; exit 1; }
  # "2024-05-01 13:45:12,345 - INFO - Main window shown"
  local shown
  shown=$(date -d "$(echo "$line" | cut -c1-23 | tr , .)" +%s.%N)
  awk -v shown="$shown" -v start="$start" 'BEGIN { printf "%.3f\n", shown - start }'
}

one_run >/dev/null
times=()
for _ in $(seq 1 "$repetitions"); do
  times+=("$(one_run)")
done
printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END {
  printf "start-up to shown main window, %d runs: median %.3f s, min %.3f s, max %.3f s\n",
    NR, (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2), t[1], t[NR] }'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
