#!/usr/bin/env bash
# A tour of every page from the dock with a settled user's data (bench/fixtures/settled_user.py),
# each run in its own virtual X server and session bus: per page, the first opening's first
# change, page built, longest main-thread stall and processor time, then the resident memory
# 5 to 45 s after the tour against the figure before the first opening, then the later openings
# (see page-tour.py). Runs ROUNDS rounds (3 unless told), the scales alternating in each round.
#   bench/page-tour.sh [path/to/Tindral] [scale …]
#   bench/page-tour.sh build/bin/Tindral 1 2
#   ROUNDS=1 LATER=0 PAGES=stats,units bench/page-tour.sh build/bin/Tindral 1
# DETAIL=1 prints, for home, when the hover opened it and the frames drawn after.
# MEMORY=0 leaves out the memory figures after the first tour (and their 45 s wait).
# CORES=a-b runs the app on those cores and the bench's own work (X server, sampler) on the
# others; LOAD=n runs `stress-ng --cpu n` for the whole run on the app's cores (half of them:
# CORES=0,1 LOAD=1). PROFILE=1 records each page's opening with `perf record -g` (PROFILE=dir
# keeps them there, bench/profiles/ otherwise): per round and scale, <first|later>-<page>.data
# and the main thread's hottest stacks within the longest stall in the .txt beside it.
set -euo pipefail
app="$(realpath "${1:-build/bin/Tindral}")"
shift || true
scales=("$@")
[ ${#scales[@]} -gt 0 ] || scales=(1 2)
[ -x "$app" ] || { echo "no program at $app (run make first)" >&2; exit 1; }
for tool in xdotool xvfb-run; do command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }; done
here="$(cd "$(dirname "$0")" && pwd)"
pin=()
rest=()
if [ -n "${CORES:-}" ]; then
    pin=(taskset -c "$CORES")
    others="$(python3 -c "import os,sys; a=set(os.sched_getaffinity(0)); u={int(c) for p in sys.argv[1].split(',') for c in (range(int(p.split('-')[0]), int(p.split('-')[-1]) + 1))}; print(','.join(str(c) for c in sorted(a - u)))" "$CORES")"
    [ -n "$others" ] && rest=(taskset -c "$others")
fi
load_pid=
if [ -n "${LOAD:-}" ]; then
    command -v stress-ng >/dev/null || { echo "stress-ng is not installed" >&2; exit 1; }
    "${pin[@]}" stress-ng --cpu "$LOAD" --quiet &
    load_pid=$!
    trap 'kill "$load_pid" 2>/dev/null || true; wait "$load_pid" 2>/dev/null || true' EXIT
    sleep 2
fi
profile_dir() {
    local base="$PROFILE"
    [ "$base" = 1 ] && base="$here/profiles"
    echo "$base/round$1-x$2"
}
for round in $(seq 1 "${ROUNDS:-3}"); do
    for scale in "${scales[@]}"; do
        echo "== round $round, x$scale, load $(cut -d' ' -f1-3 /proc/loadavg)${LOAD:+, stress-ng --cpu $LOAD}"
        "${rest[@]}" xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- \
            python3 "$here/page-tour.py" "$app" --scale "$scale" --later "${LATER:-1}" --memory "${MEMORY:-1}" ${DETAIL:+--detail} \
            ${PAGES:+--pages "$PAGES"} ${PROFILE:+--profile "$(profile_dir "$round" "$scale")"} --label "round $round x$scale" ${CORES:+--cores "$CORES"}
    done
done
