#!/usr/bin/env bash
# Measures how long after its process starts Tindral puts the closed notch's first pixel
# on the screen, under a virtual X server (no window manager): the top centre of the
# screen is polled until it turns black. Repeats a few times and prints each time.
#   bench/startup.sh [path/to/Tindral] [runs]
set -euo pipefail
app="${1:-build/bin/Tindral}"
runs="${2:-5}"
[ -x "$app" ] || { echo "no program at $app (run make first)" >&2; exit 1; }
here="$(cd "$(dirname "$0")" && pwd)"

. "$(dirname "$0")/settled-user.sh"   # $work, the XDG folders, a settled user

xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- bash -c '
    app="$1"; runs="$2"; here="$3"
    xsetroot -solid "#3a6ea5"
    for i in $(seq "$runs"); do
        /usr/bin/python3 "$here/first-pixel.py" "$app"
        sleep 1
    done
' bash "$app" "$runs" "$here"
