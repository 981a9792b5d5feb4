#!/usr/bin/env bash
# Memory after a tour of every page (bench/tour-memory.py), each round in its own virtual X
# server and session bus: per scale, each round's resident memory at rest before the first
# opening and 45 s after the panel closed on the last page, then the median of the rounds'
# differences with their minimum and maximum, and the load beside it. Want at most +15 MB. The
# figure is the resident set (VmRSS); the same without file pages is printed beside it.
#   bench/tour-memory.sh [path/to/Tindral] [rounds, default 3] [scale …, default 1 2]
# CORES=0 runs the app on those processors (as taskset takes them); TOUR_ARGS adds options of
# tour-memory.py to every round.
set -euo pipefail
app="$(realpath "${1:-build/bin/Tindral}")"
rounds="${2:-3}"
shift 2 || true
scales=("$@")
[ ${#scales[@]} -gt 0 ] || scales=(1 2)
[ -x "$app" ] || { echo "no program at $app (run make first)" >&2; exit 1; }
for tool in xdotool openbox xsetroot; do command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }; done
here="$(cd "$(dirname "$0")" && pwd)"
for scale in "${scales[@]}"; do
    diffs=()
    anon=()
    for round in $(seq "$rounds"); do
        out=$(xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- \
            python3 "$here/tour-memory.py" "$app" --scale "$scale" ${AFTER:+--after "$AFTER"} \
            ${CORES:+--cores "$CORES"} ${TOUR_ARGS:-} 2>/dev/null || true)
        echo "$out"
        diff=$(sed -n 's/.*: \([+-][0-9.]*\) MB (load.*/\1/p' <<<"$out" | head -1)
        [ -n "$diff" ] && diffs+=("$diff") || echo "round $round at scale $scale gave no figure" >&2
        a=$(sed -n 's/^  anonymous \([+-][0-9.]*\) MB.*/\1/p' <<<"$out" | head -1)
        [ -n "$a" ] && anon+=("$a")
    done
    [ ${#diffs[@]} -gt 0 ] || continue
    printf "%s\n" "${diffs[@]}" | sort -g | awk -v s="$scale" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" '
        { v[NR] = $1 } END { printf "scale %s: %+.1f MB after the tour (median of %d, %+.1f to %+.1f), load %s (want at most +15)\n",
                             s, (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, NR, v[1], v[NR], load }'
    # The same without the file pages (libraries and fonts the pages loaded: clean and shared).
    [ ${#anon[@]} -gt 0 ] || continue
    printf "%s\n" "${anon[@]}" | sort -g | awk -v s="$scale" '
        { v[NR] = $1 } END { printf "scale %s: of which anonymous (not file pages) %+.1f MB (median of %d, %+.1f to %+.1f)\n",
                             s, (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, NR, v[1], v[NR] }'
done
