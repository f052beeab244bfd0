#!/usr/bin/env bash
# Makes the small audio files the music tests read, into this folder. The files are committed;
# run this again only to change them (it needs lame, vorbis-tools, flac and id3v2, which
# `scripts/install-deps --tests` installs, and python3).
#
#   tone440.mp3          1 s of 440 Hz at 128 kb/s, tagged Ann Artist / Morning Tune
#   tone440_retagged.mp3 the same file with other and longer tags, and an ID3v1 tag at its end
#   tone880.mp3          1 s of 880 Hz at 320 kb/s: other audio, the same artist and title
#   tone440.ogg          the 440 Hz tone as Ogg Vorbis, tagged as tone440.mp3
#   tone440_retagged.ogg the same file with other and longer comments
#   tone440.flac         the 440 Hz tone as FLAC, tagged as tone440.mp3
#   tone440_retagged.flac the same file with other tags and less padding
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tone() { # frequency, output: one second of a sine, 44.1 kHz, mono, 16 bits
  python3 - "$1" "$2" <<'PY'
import math, struct, sys, wave
freq, out = float(sys.argv[1]), sys.argv[2]
rate = 44100
with wave.open(out, "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(rate)
    w.writeframes(b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * freq * i / rate)))
                           for i in range(rate)))
PY
}

tone 440 "$work/440.wav"
tone 880 "$work/880.wav"

tags=(--ta "Ann Artist" --tt "Morning Tune" --tl "First Album" --tn 3 --ty 2001 --tg Jazz
  --tc "a comment")
lame --quiet --id3v2-only -b 128 "${tags[@]}" "$work/440.wav" tone440.mp3
cp tone440.mp3 tone440_retagged.mp3
id3v2 --artist "Bob Other" --song "Evening Song" --album "Second Album" --track 7 \
  --comment "$(printf 'a much longer comment %.0s' {1..40})" \
  tone440_retagged.mp3
lame --quiet --id3v2-only -b 320 --ta "Ann Artist" --tt "Morning Tune" --tl "Live" \
  "$work/880.wav" tone880.mp3

oggenc --quiet -q 0 -s 4242 -a "Ann Artist" -t "Morning Tune" -l "First Album" -N 3 -d 2001 \
  -G Jazz -c "COMMENT=a comment" -o tone440.ogg "$work/440.wav"
cp tone440.ogg tone440_retagged.ogg
vorbiscomment --write -t "ARTIST=Bob Other" -t "TITLE=Evening Song" \
  -t "DESCRIPTION=$(printf 'a much longer comment %.0s' {1..40})" tone440_retagged.ogg

flac --silent --force -8 -T "ARTIST=Ann Artist" -T "TITLE=Morning Tune" -T "ALBUM=First Album" \
  -T TRACKNUMBER=3 -T DATE=2001 -T GENRE=Jazz -T "COMMENT=a comment" -o tone440.flac \
  "$work/440.wav"
cp tone440.flac tone440_retagged.flac
metaflac --remove-all-tags --set-tag="ARTIST=Bob Other" --set-tag="TITLE=Evening Song" \
  --dont-use-padding tone440_retagged.flac
