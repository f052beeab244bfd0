#!/usr/bin/env python3
"""Writes a folder of tagged MP3 files for the Music tag-scan benchmark.

Eight short tones (0.5 to 2 s, 128 to 256 kb/s) are encoded once with lame; each file is one of
them behind an ID3v2.3 tag of its own (artist, title, album, track, year, with 1 to 4 KB of
padding, as taggers leave). About one file in five repeats the artist and title of an earlier
one under another album, so that the scan has groups to build. The output is the same for the
same seed and count.

Usage: gen_music.py [folder] [--count N] [--seed S]   (default bench/data/music, 1000, 1)
"""

import argparse
import math
import os
import random
import struct
import subprocess
import tempfile
import wave

WORDS = """morning evening blue river night city light dance heart fire summer rain moon star
road home dream ocean silver golden wild quiet stone paper glass winter spring garden shadow
echo north south last first little long slow fast broken open hidden lost found""".split()


def tone(path, freq, seconds):
    rate = 22050
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(
            struct.pack("<h", int(9000 * math.sin(2 * math.pi * freq * i / rate)))
            for i in range(int(rate * seconds))))


def encode_tones(work):
    tones = []
    for i in range(8):
        wav = os.path.join(work, f"{i}.wav")
        mp3 = os.path.join(work, f"{i}.mp3")
        tone(wav, 220 * (i + 1), 0.5 + 0.25 * (i % 7))
        subprocess.run(["lame", "--quiet", "-b", str(128 + 32 * (i % 5)), wav, mp3], check=True)
        with open(mp3, "rb") as f:
            tones.append(f.read())
    return tones


def synchsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def text_frame(frame_id, text):
    body = b"\x01" + text.encode("utf-16")  # UTF-16 with a byte order mark
    return frame_id.encode() + struct.pack(">I", len(body)) + b"\0\0" + body


def id3v23(tags, padding):
    frames = b"".join(text_frame(k, v) for k, v in tags.items()) + b"\0" * padding
    return b"ID3\x03\x00\x00" + synchsafe(len(frames)) + frames


def words(rng, count):
    return " ".join(rng.choice(WORDS).capitalize() for _ in range(count))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder", nargs="?",
                        default=os.path.join(os.path.dirname(__file__), "data", "music"))
    parser.add_argument("--count", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    with tempfile.TemporaryDirectory() as work:
        tones = encode_tones(work)
    songs = []
    for i in range(args.count):
        if songs and rng.random() < 0.2:
            artist, title = rng.choice(songs)
        else:
            artist, title = f"{words(rng, 2)} {i}", words(rng, rng.randint(1, 4))
            songs.append((artist, title))
        tags = {"TPE1": artist, "TIT2": title, "TALB": words(rng, 2),
                "TRCK": str(rng.randint(1, 20)), "TYER": str(rng.randint(1960, 2024))}
        folder = os.path.join(args.folder, f"{i // 100:02d}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"{i:04d} {title}.mp3"), "wb") as f:
            f.write(id3v23(tags, rng.randint(1024, 4096)) + rng.choice(tones))


if __name__ == "__main__":
    main()
