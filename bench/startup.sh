#!/usr/bin/env bash
# Measures how long after its process starts Tindral puts the closed notch's first pixel
# on the screen, under a virtual X server (no window manager): the top centre of the
# screen is polled until it turns black. Beside it, the same for a bare Qt Quick window of
# the notch's shape in the same environment (tindral-opening-floor-bench: a black rounded
# shape at the top centre, the software renderer, the app's environment defaults), run
# alternately with the app. Prints each time, the medians and their ratio (want at most 1.3).
#   bench/startup.sh [path/to/Tindral] [runs]
set -euo pipefail
app="${1:-build/bin/Tindral}"
runs="${2:-5}"
floor="$(dirname "$app")/tindral-opening-floor-bench"
[ -x "$app" ] || { echo "no program at $app (run make first)" >&2; exit 1; }
[ -x "$floor" ] || { echo "no program at $floor (run make first)" >&2; exit 1; }
here="$(cd "$(dirname "$0")" && pwd)"

. "$(dirname "$0")/settled-user.sh"   # $work, the XDG folders, a settled user

xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- bash -c '
    app="$1"; runs="$2"; here="$3"; floor="$4"
    xsetroot -solid "#3a6ea5"
    apps=(); floors=()
    for i in $(seq "$runs"); do
        a=$(/usr/bin/python3 "$here/first-pixel.py" "$app"); echo "app:  $a"
        sleep 1
        f=$(/usr/bin/python3 "$here/first-pixel.py" "$floor"); echo "bare: $f"
        sleep 1
        apps+=("$(echo "$a" | awk "{ print \$3 }")"); floors+=("$(echo "$f" | awk "{ print \$3 }")")
    done
    median() { printf "%s\n" "$@" | sort -g | awk "{ v[NR] = \$1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }"; }
    ma=$(median "${apps[@]}"); mf=$(median "${floors[@]}")
    awk -v a="$ma" -v f="$mf" "BEGIN { printf \"median first pixel: app %.0f ms, bare window %.0f ms; ratio %.2f (want at most 1.3)\n\", a, f, a / f }"
' bash "$app" "$runs" "$here" "$floor"
