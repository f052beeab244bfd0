#!/usr/bin/env python3
"""Writes a tree of files for whole-scan benchmarks: about 20,000 files, 1.5 GB by default.

A third of the files have at least one exact duplicate elsewhere in the tree; a few near-duplicates
share their size and first bytes but differ later, so that a matcher must read past its sample.
Sizes follow a long-tailed spread like a home folder's. The same seed always gives the same tree.

usage: gen_dupes_tree.py TREE [--files N] [--total-mb MB] [--seed S]
"""
import argparse
import os
import random


def sizes(rng, count, total_bytes):
    raw = [rng.lognormvariate(0, 1.6) for _ in range(count)]
    scale = total_bytes / sum(raw)
    return [max(1, int(r * scale)) for r in raw]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tree")
    parser.add_argument("--files", type=int, default=20000)
    parser.add_argument("--total-mb", type=int, default=1536)
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()
    rng = random.Random(args.seed)

    originals = args.files * 2 // 3
    plan = sizes(rng, originals, args.total_mb * 1024 * 1024 * originals // args.files)
    folders = [os.path.join(args.tree, f"d{a:02d}", f"s{b:02d}") for a in range(20) for b in range(25)]
    for folder in folders:
        os.makedirs(folder, exist_ok=True)

    written = 0
    for index, size in enumerate(plan):
        seed = rng.getrandbits(64).to_bytes(8, "little")
        block = (seed * 8192)[:65536]
        data = (block * (size // len(block) + 1))[:size]
        copies = 1
        if written < args.files - originals:
            copies += 1 if rng.random() < 0.8 else 3
        for copy in range(copies):
            body = data
            if copy > 0 and rng.random() < 0.05 and size > 40000:
                # Same size and sample, different tail: only a full digest tells them apart.
                body = data[:-1] + bytes([(data[-1] + 1) % 256])
            name = f"file{index:06d}" + ("" if copy == 0 else f" copy {copy}") + ".bin"
            with open(os.path.join(rng.choice(folders), name), "wb") as out:
                out.write(body)
            written += 1 if copy > 0 else 0
    print(f"wrote {originals} originals and {written} copies under {args.tree}")


if __name__ == "__main__":
    main()
