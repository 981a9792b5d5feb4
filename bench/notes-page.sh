#!/usr/bin/env bash
# The notes page's cases (bench/notes/page.cpp), three runs each (or $2): each figure's
# median, least and most, with the machine's load beside them. Targets:
#   many  a 5 MB note of many lines: open ≤ 150 ms with no stall over 50 ms; a key ≤ 50 ms
#         median and ≤ 100 ms the slowest of 50; a 5 MB paste with no stall over 100 ms,
#         saved within 2 s; memory ≤ rest + 3 × the note (memory_over_rest_per_note_mb ≤ 3);
#   line  one 5 MB line: no crash, no stall over 1 s;
#   huge  a 200 MB note stored: opens in ≤ 150 ms, no crash.
#   bench/notes-page.sh [build/bin] [runs] [keys] [cases]
# The program runs on cores 0 and 1 (the timing cores), or on $BENCH_CORES.
set -euo pipefail
bin="${1:-build/bin}"
runs="${2:-3}"
keys="${3:-50}"
cases="${4:-many line huge}"
cores="${BENCH_CORES:-0,1}"
program="$bin/tindral-notes-page-bench"
[ -x "$program" ] || { echo "no program at $program (run make first)" >&2; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for case in $cases; do
    for _ in $(seq "$runs"); do
        echo "$case load $(cut -d' ' -f1 /proc/loadavg)" >>"$out"
        if ! taskset -c "$cores" "$program" --case "$case" --keys "$keys" | sed "s/^/$case /" >>"$out"; then
            echo "$case crashed 1" >>"$out"
        fi
    done
done
python3 - "$out" <<'PY'
import sys, collections
values = collections.OrderedDict()
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) == 3:
        values.setdefault(parts[0] + " " + parts[1], []).append(float(parts[2]))
for name, v in values.items():
    s = sorted(v)
    print(f"{name:34} median {s[len(s)//2]:9.2f}  min {s[0]:9.2f}  max {s[-1]:9.2f}  ({len(s)} runs)")
PY
