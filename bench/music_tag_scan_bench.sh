#!/bin/bash
# Times a Music tag scan of 1,000 generated MP3s (`fennikin-cli --mode music --scan-type tags`)
# beside reading the same files' tags with exiftool and with id3v2, warm cache, repetitions
# interleaved, medians reported; then counts with strace how often the scan opens each file
# (once is the target, as is a scan under 2 s).
#
# Usage: bench/music_tag_scan_bench.sh [BUILD_DIR] [FOLDER] [REPETITIONS]
#   BUILD_DIR  a Release build folder; default build-bench
#   FOLDER     the generated MP3s; made by gen_music.py when missing; default bench/data/music
# Needs lame (for the generator), exiftool, id3v2, strace and time: scripts/install-deps --bench.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
folder=${2:-$here/data/music}
repetitions=${3:-5}

if [ ! -d "$folder" ]; then
  python3 "$here/gen_music.py" "$folder"
fi
cmake --build "$build" --target fennikin-cli
cli="$build/bin/fennikin-cli"

scan() {
  "$cli" --mode music --scan-type tags --tags artist,title --min-size-kb 0 \
    --no-default-excludes --quiet --format json "$folder" >/dev/null
}
with_exiftool() {
  exiftool -q -fast -r -ext mp3 -s -Artist -Title -Album "$folder" >/dev/null
}
with_id3v2() {
  find "$folder" -name '*.mp3' -print0 | xargs -0 id3v2 -l >/dev/null
}

# "elapsed cpu" seconds of one run of the given function: the machine is shared, so the processor
# time (user and system) is the steadier figure.
seconds() {
  local out
  out=$(mktemp)
  export -f "$1"
  export cli folder
  /usr/bin/time -f '%e %U %S' -o "$out" bash -c "$1"
  awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$out"
  rm -f "$out"
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# Warm the cache before anything is timed.
cat "$folder"/*/*.mp3 >/dev/null
scan

declare -A elapsed cpu
for _ in $(seq "$repetitions"); do
  for tool in scan with_exiftool with_id3v2; do
    read -r e c < <(seconds "$tool")
    elapsed[$tool]+="$e "
    cpu[$tool]+="$c "
  done
done

files=$(find "$folder" -name '*.mp3' | wc -l)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
strace -f -e trace=open,openat -o "$log" "$cli" --mode music --scan-type tags --tags artist,title \
  --min-size-kb 0 --no-default-excludes --quiet --format json "$folder" >/dev/null
openings=$(grep -c '\.mp3"' "$log" || true)
distinct=$(grep -o '"[^"]*\.mp3"' "$log" | sort -u | wc -l)

for tool in scan with_exiftool with_id3v2; do
  printf '%-14s median %6.2f s elapsed, %6.2f s of processor  (elapsed: %s)\n' "$tool" \
    "$(tr ' ' '\n' <<<"${elapsed[$tool]}" | grep . | median)" \
    "$(tr ' ' '\n' <<<"${cpu[$tool]}" | grep . | median)" "${elapsed[$tool]}"
done
echo "$files files; the scan opened $distinct of them, $openings openings in all"
