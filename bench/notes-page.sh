#!/usr/bin/env bash
# The notes page with a 5 MB note, three runs (or $2): each figure's median, least and most,
# with the machine's load beside them. Targets: open ≤ 150 ms with no stall over 50 ms; a key
# ≤ 50 ms median and ≤ 100 ms the slowest; a 5 MB paste with no stall over 100 ms, saved
# within 2 s; memory ≤ rest + 3 × the note.
#   bench/notes-page.sh [build/bin] [runs] [keys]
set -euo pipefail
bin="${1:-build/bin}"
runs="${2:-3}"
keys="${3:-20}"
program="$bin/tindral-notes-page-bench"
[ -x "$program" ] || { echo "no program at $program (run make first)" >&2; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for _ in $(seq "$runs"); do
    echo "load $(cut -d' ' -f1 /proc/loadavg)" >>"$out"
    taskset -c 0,1 "$program" --keys "$keys" >>"$out"
done
python3 - "$out" <<'PY'
import sys, collections
values = collections.OrderedDict()
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) == 2:
        values.setdefault(parts[0], []).append(float(parts[1]))
for name, v in values.items():
    s = sorted(v)
    print(f"{name:24} median {s[len(s)//2]:9.1f}  min {s[0]:9.1f}  max {s[-1]:9.1f}  ({len(s)} runs)")
PY
