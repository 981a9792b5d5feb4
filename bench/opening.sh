#!/usr/bin/env bash
# Measures opening and closing the panel: the processor time Tindral takes for `cycles`
# openings on home and closings again (the pointer moved onto the notch and away), under
# a virtual X server with the software renderer. The panel's large redraws are what this
# weighs, so an environment setting of the drawing path (QT_XCB_NO_MITSHM=1 …) is
# compared by running it with and without.
#   bench/opening.sh [path/to/Tindral] [cycles]
set -euo pipefail
app="${1:-build/bin/Tindral}"
cycles="${2:-10}"
[ -x "$app" ] || { echo "no program at $app (run make first)" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is not installed" >&2; exit 1; }

. "$(dirname "$0")/settled-user.sh"   # $work, the XDG folders, a settled user

xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- bash -c '
    app="$1"; cycles="$2"
    "$app" >/dev/null 2>&1 &
    pid=$!
    sleep 8    # start-up
    # Processor time in nanoseconds of every thread of the app.
    ticks() { local t=0 f; for f in /proc/$1/task/*/schedstat; do t=$((t + $(cut -d" " -f1 "$f" 2>/dev/null || echo 0))); done; echo $t; }
    # One opening first, so that the views are built before measuring.
    xdotool mousemove 960 4; sleep 0.5; xdotool mousemove 961 6; sleep 2; xdotool mousemove 960 900; sleep 2
    t0=$(ticks $pid)
    for i in $(seq "$cycles"); do
        xdotool mousemove 960 4; sleep 0.3; xdotool mousemove 961 6; sleep 1.5
        xdotool mousemove 960 900; sleep 1.5
    done
    t1=$(ticks $pid)
    kill -TERM $pid; wait $pid || true
    awk -v t="$((t1 - t0))" -v n="$cycles" "BEGIN { printf \"processor time per opening and closing: %.1f ms (%d cycles)\n\", t / 1e6 / n, n }"
' bash "$app" "$cycles"
