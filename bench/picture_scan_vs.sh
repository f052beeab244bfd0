#!/usr/bin/env bash
# Picture-mode scan of the set of gen_pictures.sh (2,000 pictures) with `fennikin-cli --mode
# picture`: cold (no picture cache) and again with the cache, beside findimagedupes on the same
# set (without and then with its fingerprint file). Reports elapsed and processor time, peak
# memory, and the pairs found per variant kind against the generator's manifest. The file-system
# cache is warm for every run (all tools read the same bytes beforehand).
#
# Usage: bench/picture_scan_vs.sh [BUILD_DIR] [FOLDER]
#   BUILD_DIR  a Release build folder; default build-bench
#   FOLDER     the generated pictures; made by gen_pictures.sh when missing; default
#              bench/data/pictures
# Needs findimagedupes, ImageMagick, exiftool, python3 and time: scripts/install-deps --bench.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
folder=${2:-$here/data/pictures}

[ -f "$folder/manifest.csv" ] || "$here/gen_pictures.sh" "$folder"
cmake --build "$build" --target fennikin-cli
cli="$build/bin/fennikin-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "elapsed processor peak-MB" of one run of the command.
measure() {
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >"$work/out.txt"
  awk '{ printf "%6.2f s elapsed %6.2f s processor %5.0f MB peak", $1, $2 + $3, $4 / 1024 }' \
    "$work/time"
}

fennikin=("$cli" --mode picture --quiet --picture-cache "$work/cached_pictures.db" --format json
  --output "$work/fennikin.json" "$folder/originals" "$folder/variants")
fid() {
  findimagedupes -q -R "$@" -- "$folder/originals" "$folder/variants"
}

cat "$folder"/*/*.jpg >/dev/null
echo "$(find "$folder" -name '*.jpg' | wc -l) pictures, $(nproc) processors visible," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-26s %s\n' "fennikin-cli cold" "$(measure "${fennikin[@]}")"
printf '%-26s %s\n' "fennikin-cli cached" "$(measure "${fennikin[@]}")"
python3 "$here/picture_pairs.py" "$folder/manifest.csv" fennikin "$work/fennikin.json"
export folder
export -f fid
printf '%-26s %s\n' "findimagedupes" "$(measure bash -c 'fid' )"
python3 "$here/picture_pairs.py" "$folder/manifest.csv" findimagedupes "$work/out.txt"
printf '%-26s %s\n' "findimagedupes, db built" "$(measure bash -c "fid -f $work/fid.db")"
printf '%-26s %s\n' "findimagedupes, db reused" "$(measure bash -c "fid -f $work/fid.db")"
echo "load average afterwards $(cut -d' ' -f1-3 /proc/loadavg)"
