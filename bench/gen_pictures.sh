#!/usr/bin/env bash
# Makes the picture set of the Picture-mode benchmark: ORIGINALS unrelated pictures (1024 × 768
# JPEGs, quality 90) of which five runs of VARIANTS each get one variant: a byte copy, a re-encoding
# at quality 60, a half-size copy, a colour shift, and a copy turned a quarter counter-clockwise
# and stored with EXIF orientation 6 (it looks like the original once turned upright). The rest
# stay alone. Writes manifest.csv (variant,original,kind) beside the pictures.
#   bench/gen_pictures.sh OUT_DIR [ORIGINALS=1000] [VARIANTS=200]
# Needs ImageMagick's convert and exiftool (scripts/install-deps --bench).
set -euo pipefail
out=${1:?usage: gen_pictures.sh OUT_DIR [ORIGINALS] [VARIANTS]}
originals=${2:-1000}
variants=${3:-200}
if ((5 * variants > originals)); then
  echo "gen_pictures: 5 x VARIANTS must not exceed ORIGINALS" >&2
  exit 2
fi
mkdir -p "$out/originals" "$out/variants"
cd "$out"

# A smooth random picture, enlarged: colour areas and soft edges like a photograph's.
seq 1 "$originals" | xargs -P "$(nproc)" -I{} \
  convert -seed {} -size 256x192 plasma:fractal -resize 1024x768 -strip -quality 90 \
  originals/{}.jpg

kinds=(copy reencoded half shifted rotated)
echo "variant,original,kind" >manifest.csv
commands=()
for k in "${!kinds[@]}"; do
  kind=${kinds[$k]}
  for ((i = 1; i <= variants; i++)); do
    n=$((k * variants + i))
    src=originals/$n.jpg
    dst=variants/${n}_$kind.jpg
    echo "$dst,$src,$kind" >>manifest.csv
    case $kind in
    copy) commands+=("cp $src $dst") ;;
    reencoded) commands+=("convert $src -quality 60 $dst") ;;
    half) commands+=("convert $src -resize 512x384 -quality 90 $dst") ;;
    shifted) commands+=("convert $src -modulate 101,103,100 -quality 90 $dst") ;;
    rotated) commands+=("convert $src -rotate -90 -quality 90 $dst") ;;
    esac
  done
done
printf '%s\n' "${commands[@]}" | xargs -P "$(nproc)" -I{} sh -c '{}'
exiftool -q -overwrite_original -Orientation#=6 variants/*_rotated.jpg
echo "gen_pictures: $(find originals variants -name '*.jpg' | wc -l) pictures in $out"
