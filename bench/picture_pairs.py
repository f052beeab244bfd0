#!/usr/bin/env python3
"""Scores the pairs a picture scan found against gen_pictures.sh's manifest.

    picture_pairs.py MANIFEST fennikin RESULTS.json | findimagedupes RESULTS.txt

Every two members of a group count as a found pair. A pair is right when its two pictures are an
original and its variant. Prints the pairs found, the precision, and for each variant kind how many
variants were found with their original.
"""
import collections
import itertools
import json
import os
import sys


def groups_of(kind, path):
    if kind == "fennikin":
        with open(path) as f:
            return [[file["path"] for file in g["files"]] for g in json.load(f)["groups"]]
    # findimagedupes: one group per line, paths separated by spaces (the set has none in names).
    with open(path) as f:
        return [line.split() for line in f if line.strip()]


def main():
    manifest_path, kind, results = sys.argv[1:4]
    base = os.path.dirname(os.path.abspath(manifest_path))
    family = {}
    kinds = {}
    with open(manifest_path) as f:
        next(f)
        for line in f:
            variant, original, variant_kind = line.strip().split(",")
            v, o = os.path.join(base, variant), os.path.join(base, original)
            family[frozenset((v, o))] = variant_kind
            kinds[variant_kind] = kinds.get(variant_kind, 0) + 1
    found = set()
    for group in groups_of(kind, results):
        for a, b in itertools.combinations(sorted(os.path.abspath(p) for p in group), 2):
            found.add(frozenset((a, b)))
    right = [p for p in found if p in family]
    per_kind = collections.Counter(family[p] for p in right)
    precision = 100.0 * len(right) / len(found) if found else 100.0
    print(f"{len(found)} pairs found, {len(right)} right: precision {precision:.1f} %")
    print("found with their original: " + ", ".join(
        f"{k} {per_kind.get(k, 0)}/{n}" for k, n in sorted(kinds.items())))


if __name__ == "__main__":
    main()
