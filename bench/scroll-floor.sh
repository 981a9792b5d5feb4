#!/usr/bin/env bash
# What the toolkit alone costs for the closed notch's scrolling title, to read beside
# bench/nowplaying.sh: tindral-scroll-floor-bench (a window with one line of text moved
# 24 times a second at 30 points a second, drawn as the application draws) under a virtual
# X server, its processor share of one core measured the same way.
#   bench/scroll-floor.sh [path/to/tindral-scroll-floor-bench] [seconds]
set -euo pipefail
program="${1:-build/bin/tindral-scroll-floor-bench}"
seconds="${2:-60}"
[ -x "$program" ] || { echo "no program at $program (run make first)" >&2; exit 1; }
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash -c '
    program="$1"; seconds="$2"
    "$program" >/dev/null 2>&1 &
    pid=$!
    sleep 3
    ticks() { local t=0 f; for f in /proc/$pid/task/*/schedstat; do t=$((t + $(cut -d" " -f1 "$f" 2>/dev/null || echo 0))); done; echo $t; }
    t0=$(ticks); s0=$(date +%s.%N)
    sleep "$seconds"
    t1=$(ticks); s1=$(date +%s.%N)
    kill -TERM $pid; wait $pid 2>/dev/null || true
    awk -v t="$((t1 - t0))" -v s0="$s0" -v s1="$s1" \
        "BEGIN { printf \"cpu (a scrolling line alone): %.3f %% of one core over %.0f s\n\", 100 * t / 1e9 / (s1 - s0), s1 - s0 }"
' bash "$program" "$seconds"
