#!/usr/bin/env bash
# The closed notch's live banner: tindral-message-banner-bench (the banner's strip alone, its
# dot matrix at normal speed) under a virtual X server, its processor share of one core for
# each effect, measured as bench/scroll-floor.sh measures a scrolling line of text, and that
# floor beside it; then the time to rasterise a new 60-character text.
#   bench/messages.sh [build/bin] [seconds]
set -euo pipefail
bin="${1:-build/bin}"
seconds="${2:-30}"
program="$bin/tindral-message-banner-bench"
[ -x "$program" ] || { echo "no program at $program (run make first)" >&2; exit 1; }
share() { # program args…
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash -c '
        seconds="$1"; shift
        "$@" >/dev/null 2>&1 &
        pid=$!
        sleep 3
        ticks() { local t=0 f; for f in /proc/$pid/task/*/schedstat; do t=$((t + $(cut -d" " -f1 "$f" 2>/dev/null || echo 0))); done; echo $t; }
        t0=$(ticks); s0=$(date +%s.%N)
        sleep "$seconds"
        t1=$(ticks); s1=$(date +%s.%N)
        kill -TERM $pid; wait $pid 2>/dev/null || true
        awk -v t="$((t1 - t0))" -v s0="$s0" -v s1="$s1" "BEGIN { printf \"%.3f\", 100 * t / 1e9 / (s1 - s0) }"
    ' bash "$seconds" "$@"
}
floor=$(share "$bin/tindral-scroll-floor-bench")
echo "cpu (a scrolling line alone): $floor % of one core over $seconds s"
for effect in scroll wave bounce pulse sparkle rainbow; do
    cpu=$(share "$program" "$effect")
    awk -v c="$cpu" -v f="$floor" -v e="$effect" \
        'BEGIN { printf "cpu (banner, %s): %s %% of one core, %.1f× the floor\n", e, c, (f > 0 ? c / f : 0) }'
done
QT_QPA_PLATFORM=offscreen "$program" raster
