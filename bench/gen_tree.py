#!/usr/bin/env python3
"""Generates the folder tree that collect_bench walks.

100,000 small files in 5,000 folders under ROOT, the same every time: folders hang below a random
earlier folder (so depths vary as in real trees), 20 files each. A few dot-folders, .Trash- folders,
Thumbs.db, thumbs.db, desktop.ini, .DS_Store and dot-files are sprinkled in so that the default
exclusion list has something to do.
"""

import argparse
import os
import random
import sys

SEED = 1_234_567
MTIME_BASE = 1_600_000_000
FILES_PER_FOLDER = 20
# Names the default exclusion list acts on (thumbs.db, desktop.ini, .DS_Store, dot-files) or, for
# Thumbs.db, does not: the test is case-sensitive.
SPECIAL_FILES = ["Thumbs.db", "thumbs.db", "desktop.ini", ".DS_Store", ".hidden_file"]


def folder_name(rng, index):
    roll = rng.random()
    if roll < 0.01:
        return f".dotfolder_{index:04d}"
    if roll < 0.015:
        return f".Trash-{1000 + index}"
    return f"folder_{index:04d}"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("root", help="folder to create; must not exist or be empty")
    parser.add_argument("--folders", type=int, default=5_000)
    args = parser.parse_args()

    if os.path.exists(args.root) and os.listdir(args.root):
        sys.exit(f"{args.root} exists and is not empty")
    rng = random.Random(SEED)

    folders = [args.root]
    for index in range(args.folders):
        parent = rng.choice(folders)
        folders.append(os.path.join(parent, folder_name(rng, index)))
    for folder in folders:
        os.makedirs(folder, exist_ok=True)

    count = 0
    for folder_index, folder in enumerate(folders[1:]):
        names = [f"file_{folder_index:04d}_{i:02d}.dat" for i in range(FILES_PER_FOLDER)]
        if rng.random() < 0.05:
            names[0] = rng.choice(SPECIAL_FILES)
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "wb") as out:
                out.write(b"x" * rng.randint(0, 64))
            mtime = MTIME_BASE + rng.randint(0, 10_000_000)
            os.utime(path, (mtime, mtime))
            count += 1
    print(f"{count} files in {len(folders) - 1} folders under {args.root}")


if __name__ == "__main__":
    main()
