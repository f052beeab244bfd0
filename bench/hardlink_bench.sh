#!/usr/bin/env bash
# Hard-links the duplicates of 20,000 small files (10,000 pairs of 4 KB) with fennikin-cli --act
# hardlink and, on a copy of the same tree, with jdupes -L; prints files linked per second.
# Usage: bench/hardlink_bench.sh BUILD_DIR (a Release build holding bin/fennikin-cli).
set -euo pipefail
cli=${1:?usage: hardlink_bench.sh BUILD_DIR}/bin/fennikin-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/tree" <<'PY'
import os, sys
root = sys.argv[1]
for i in range(10000):
    data = (b"%08d" % i) * 512
    for side in ("a", "b"):
        folder = os.path.join(root, side, "%03d" % (i // 100))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "f%05d" % i), "wb") as f:
            f.write(data)
PY
cp -a "$work/tree" "$work/copy"
sync
seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -1; }
ours=$(seconds "$cli" --quiet --min-size-kb 0 --act hardlink --yes "$work/tree")
theirs=$(seconds jdupes -q -r -L "$work/copy")
linked=$(find "$work/tree" -type f -links 2 | wc -l)
echo "fennikin-cli --act hardlink: ${ours}s, $(echo "10000 / $ours" | bc) duplicates linked per second ($linked files now share an inode)"
echo "jdupes -L:                   ${theirs}s, $(echo "10000 / $theirs" | bc) duplicates linked per second"
echo "time ratio fennikin-cli / jdupes: $(echo "scale=2; $ours / $theirs" | bc)"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
