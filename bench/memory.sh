#!/usr/bin/env bash
# Memory given back after closing: with a settled user's data (bench/fixtures/settled_user.py
# at scale 1, or SCALE=n), Tindral's resident memory at rest before the first opening, then
# after opening the panel on home and visiting the clipboard and weather pages, 5, 15, 30
# and 35 s after it closed, under a virtual X server with openbox. Want the figure 30 s after
# closing within 15 MB of the one at rest.
#   bench/memory.sh [path/to/Tindral]
set -euo pipefail
app="${1:-build/bin/Tindral}"
[ -x "$app" ] || { echo "no program at $app (run make first)" >&2; exit 1; }
for tool in xdotool openbox; do command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }; done

. "$(dirname "$0")/settled-user.sh"   # $work, the XDG folders, a settled user
python3 "$(dirname "$0")/fixtures/settled_user.py" --scale "${SCALE:-1}" >/dev/null

xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- bash -c '
    app="$1"
    openbox >/dev/null 2>&1 &
    wm=$!
    "$app" >/dev/null 2>&1 &
    pid=$!
    rss() { awk "/^VmRSS/ { printf \"%.1f\", \$2 / 1024 }" /proc/$pid/status; }
    sleep 15    # start-up, the stores read, the pages prepared ahead
    rest=$(rss)
    echo "at rest before the first opening: $rest MB"
    # Home, then the clipboard history (its shortcut), then the weather page (its dock icon).
    xdotool mousemove 960 4; sleep 0.5; xdotool mousemove 961 6; sleep 4
    xdotool key super+shift+c; sleep 4
    xdotool mousemove 960 4; sleep 0.5; xdotool mousemove 961 6; sleep 2
    xdotool mousemove 902 413 click 1; sleep 4
    echo "open, after visiting home, the clipboard and the weather: $(rss) MB"
    xdotool key Escape; xdotool mousemove 960 900
    for at in 5 15 30 35; do
        sleep $((at - ${last:-0})); last=$at
        now=$(rss)
        echo "$at s after closing: $now MB ($(awk -v a="$now" -v r="$rest" "BEGIN { printf \"%+.1f\", a - r }") MB against rest)"
        [ "$at" = 30 ] && at30=$now
    done
    awk -v a="$at30" -v r="$rest" "BEGIN { printf \"30 s after closing: %+.1f MB against rest (want within 15 MB)\n\", a - r }"
    kill -TERM $pid; wait $pid 2>/dev/null || true
    kill -TERM $wm; wait $wm 2>/dev/null || true
' bash "$app"
