#!/usr/bin/env bash
# Measures the weather page held open: the processor share of one core taken by Tindral and
# by the X server while the page shows (its sky moving), under a virtual X server with
# openbox and the software renderer. The pointer opens the panel on home, chooses the
# weather page in the tool dock and rests there; nothing answers the weather lookup here, so
# the page shows its sky over its loading or error state. Want under 2 % for the app.
#   bench/weather-page.sh [path/to/Tindral] [seconds, default 20] [screenshot.png]
set -euo pipefail
app="${1:-build/bin/Tindral}"
seconds="${2:-20}"
shot="${3:-}"
[ -x "$app" ] || { echo "no program at $app (run make first)" >&2; exit 1; }
for tool in xdotool openbox; do command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }; done

. "$(dirname "$0")/settled-user.sh"   # $work, the XDG folders, a settled user

xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- bash -c '
    app="$1"; seconds="$2"; shot="$3"
    openbox >/dev/null 2>&1 &
    wm=$!
    server=$(pgrep -n -f "Xvfb $DISPLAY " || true)
    "$app" >/dev/null 2>&1 &
    pid=$!
    sleep 8    # start-up
    ticks() { local t=0 f; for p in "$@"; do for f in /proc/$p/task/*/schedstat; do t=$((t + $(cut -d" " -f1 "$f" 2>/dev/null || echo 0))); done; done; echo $t; }
    share() { awk -v t="$1" -v s="$2" "BEGIN { printf \"%.2f\", 100 * t / 1e9 / s }"; }
    # Open on home, then the weather tool: the seventh icon of the dock (x 902, y 413).
    xdotool mousemove 960 4; sleep 0.5; xdotool mousemove 961 6; sleep 3
    xdotool mousemove 902 413 click 1; sleep 3
    if [ -n "$shot" ]; then import -window root "$shot"; fi
    a0=$(ticks $pid); x0=$(ticks $server); s0=$(date +%s.%N)
    sleep "$seconds"
    a1=$(ticks $pid); x1=$(ticks $server); s1=$(date +%s.%N)
    s=$(awk -v a="$s0" -v b="$s1" "BEGIN { print b - a }")
    echo "weather page shown $(printf %.0f "$s") s: app $(share $((a1 - a0)) "$s") % of one core (want under 2 %), X server $(share $((x1 - x0)) "$s") %"
    kill -TERM $pid; wait $pid 2>/dev/null || true
    kill -TERM $wm; wait $wm 2>/dev/null || true
' bash "$app" "$seconds" "$shot"
