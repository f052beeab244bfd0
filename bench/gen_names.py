#!/usr/bin/env python3
"""Writes realistic file names, one per line, for the Filename scan benchmark.

The names mix music ("Artist - Title.mp3"), camera pictures, documents, downloads and notes,
with numbers, accents and about 10% near-duplicates of earlier names ("copy", "(2)", case and
separator changes, a dropped accent or word, a typo). Words follow a Zipf-like law over a
vocabulary of a few thousand made-up and common words, as real collections do. The output is
the same for the same seed and count; every name is unique and a valid file name.

Usage: gen_names.py [output] [--count N] [--seed S]   (default bench/data/names.txt, 100000, 1)
"""

import argparse
import bisect
import os
import random

COMMON = """the a of and to in my new old best live love night day time life world home man
girl boy song dance party summer winter spring autumn holiday trip family friends photo video
report final draft notes meeting project budget invoice letter plan list book chapter part
lesson course exam test data backup archive scan copy version edit mix remix radio edit
original extended acoustic demo session theme intro outro track disc side volume vol
beach mountain city lake river forest garden house street road park school office work
birthday wedding christmas easter vacation paris london berlin rome madrid tokyo york
blue red green black white gold silver dark light heart fire water earth wind rain sun moon
star sky sea dream story game level music film movie show episode season series""".split()

ACCENTED = ["café", "crème", "élan", "über", "naïve", "façade", "jalapeño", "señor", "fiancée",
            "résumé", "déjà", "vu", "garçon", "smörgåsbord", "Zürich", "München", "São", "Paulo",
            "Ångström", "Dvořák", "Björk", "Sigur", "Rós", "Beyoncé", "Mötley", "Crüe"]

EXTENSIONS = {
    "music": ["mp3", "mp3", "flac", "m4a", "ogg", "wav"],
    "photo": ["jpg", "jpg", "JPG", "jpeg", "png", "heic"],
    "doc": ["pdf", "docx", "doc", "odt", "txt", "xlsx", "pptx"],
    "download": ["zip", "exe", "dmg", "tar.gz", "iso", "deb"],
    "video": ["mp4", "mkv", "avi", "mov"],
}

SYLLABLES = ["ka", "lo", "mi", "ra", "ten", "vor", "sil", "ban", "dre", "ux", "pol", "fin",
             "gar", "tho", "nel", "qui", "zor", "bel", "wen", "dor", "ash", "rin", "cal", "mur"]


def make_vocabulary(rng, size):
    words = set()
    while len(words) < size:
        words.add("".join(rng.choice(SYLLABLES) for _ in range(rng.randint(2, 4))))
    return COMMON + sorted(words)


class Zipf:
    """Draws items with weights 1/rank^s, so a few are everywhere and most are rare."""

    def __init__(self, rng, items, s=1.0):
        self.rng = rng
        self.items = items
        weights = [1.0 / (rank + 1) ** s for rank in range(len(items))]
        total = 0.0
        self.cumulative = []
        for w in weights:
            total += w
            self.cumulative.append(total)

    def draw(self):
        x = self.rng.random() * self.cumulative[-1]
        return self.items[bisect.bisect_left(self.cumulative, x)]


def title_case(words):
    return " ".join(w[:1].upper() + w[1:] for w in words)


def music_name(rng, words, artists):
    artist = artists.draw()
    title = title_case([words.draw() for _ in range(rng.randint(1, 4))])
    ext = rng.choice(EXTENSIONS["music"])
    form = rng.random()
    if form < 0.45:
        return f"{artist} - {title}.{ext}"
    if form < 0.75:
        return f"{rng.randint(1, 20):02d} - {artist} - {title}.{ext}"
    if form < 0.9:
        return f"{artist} - {title} (Live {rng.randint(1970, 2023)}).{ext}"
    return f"{rng.randint(1, 20):02d} {title}.{ext}"


def photo_name(rng, words):
    form = rng.random()
    ext = rng.choice(EXTENSIONS["photo"])
    if form < 0.35:
        return f"IMG_{rng.randint(0, 99999):05d}.{ext}"
    if form < 0.55:
        return f"DSC{rng.randint(0, 99999):05d}.{ext}"
    if form < 0.7:
        return (f"{rng.randint(2005, 2024)}-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d} "
                f"{rng.randint(0, 23):02d}.{rng.randint(0, 59):02d}.{rng.randint(0, 59):02d}.{ext}")
    return f"{title_case([words.draw() for _ in range(rng.randint(1, 3))])} {rng.randint(1, 400):03d}.{ext}"


def doc_name(rng, words):
    parts = [words.draw() for _ in range(rng.randint(1, 5))]
    if rng.random() < 0.15:
        parts[rng.randrange(len(parts))] = rng.choice(ACCENTED)
    if rng.random() < 0.4:
        parts.append(str(rng.randint(2000, 2024)))
    if rng.random() < 0.2:
        parts.append(rng.choice(["v1", "v2", "v3", "final", "FINAL", "rev2", "draft"]))
    sep = rng.choice([" ", " ", "_", "-", "."])
    return sep.join(parts) + "." + rng.choice(EXTENSIONS["doc"])


def download_name(rng, words):
    name = words.draw() + rng.choice(["", "-setup", "_installer", "-portable"])
    version = ".".join(str(rng.randint(0, 12)) for _ in range(rng.randint(2, 3)))
    return f"{name}-{version}.{rng.choice(EXTENSIONS['download'])}"


def video_name(rng, words):
    show = title_case([words.draw() for _ in range(rng.randint(1, 3))])
    if rng.random() < 0.6:
        return (f"{show}.S{rng.randint(1, 12):02d}E{rng.randint(1, 24):02d}."
                f"{rng.choice(['720p', '1080p', 'HDTV'])}.{rng.choice(EXTENSIONS['video'])}")
    return f"{show} ({rng.randint(1950, 2024)}).{rng.choice(EXTENSIONS['video'])}"


def strip_accents(text):
    table = str.maketrans("éèêëàâäçïîôöüûùñåøáóíúŘřČčŠšÉÖÜÅ", "eeeeaaaciioouuunaoaoiuRrCcSsEOUA")
    return text.translate(table)


def near_duplicate(rng, name):
    stem, dot, ext = name.rpartition(".")
    if not dot:
        stem, ext = name, ""
    suffix = "." + ext if ext else ""
    kind = rng.randrange(8)
    if kind == 0:
        return f"{stem} copy{suffix}"
    if kind == 1:
        return f"{stem} ({rng.randint(1, 5)}){suffix}"
    if kind == 2:
        return f"Copy of {stem}{suffix}"
    if kind == 3:
        return stem.lower() + suffix.upper()
    if kind == 4:
        return stem.replace(" ", "_") + suffix
    if kind == 5:
        return strip_accents(stem) + "_" + suffix
    if kind == 6:
        words = stem.split(" ")
        if len(words) > 2:
            del words[rng.randrange(len(words))]
        else:
            words.append(rng.choice(["remastered", "edit", "hq", "new"]))
        return " ".join(words) + suffix
    if len(stem) > 3:  # a typo: two neighbouring characters swapped
        i = rng.randrange(len(stem) - 1)
        return stem[:i] + stem[i + 1] + stem[i] + stem[i + 2:] + suffix
    return stem + " 2" + suffix


def valid(name):
    return (name and "/" not in name and "\0" not in name and "\n" not in name
            and name not in (".", "..") and len(name.encode()) < 250)


def generate(count, seed):
    rng = random.Random(seed)
    made_up = make_vocabulary(rng, 4000)[len(COMMON):]
    rng.shuffle(made_up)
    vocabulary = COMMON + made_up
    words = Zipf(rng, vocabulary + [w.lower() for w in ACCENTED], s=0.9)
    artist_names = sorted({title_case([rng.choice(vocabulary) for _ in range(rng.randint(1, 3))])
                           for _ in range(3000)}) + [f"{a} {b}" for a, b in zip(ACCENTED, ACCENTED[1:])]
    rng.shuffle(artist_names)
    artists = Zipf(rng, artist_names, s=0.8)
    makers = [(0.30, lambda: music_name(rng, words, artists)),
              (0.25, lambda: photo_name(rng, words)),
              (0.25, lambda: doc_name(rng, words)),
              (0.08, lambda: download_name(rng, words)),
              (0.12, lambda: video_name(rng, words))]
    names = []
    seen = set()
    while len(names) < count:
        if names and rng.random() < 0.10:
            name = near_duplicate(rng, rng.choice(names))
        else:
            x = rng.random()
            for share, make in makers:
                if x < share:
                    name = make()
                    break
                x -= share
            else:
                name = makers[-1][1]()
        if valid(name) and name not in seen:
            seen.add(name)
            names.append(name)
    return names


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", nargs="?", default=os.path.join(here, "data", "names.txt"))
    parser.add_argument("--count", type=int, default=100000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    with open(args.output, "w", encoding="utf-8", newline="\n") as out:
        for name in generate(args.count, args.seed):
            out.write(name + "\n")


if __name__ == "__main__":
    main()
