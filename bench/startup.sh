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

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$XDG_CONFIG_HOME/Tindral"
# A settled user: past the first-run onboarding.
printf '{"version":1,"values":{"firstLaunch":{"bool":false}}}\n' > "$XDG_CONFIG_HOME/Tindral/settings.json"

xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- bash -c '
    app="$1"; runs="$2"; here="$3"
    xsetroot -solid "#3a6ea5"
    for i in $(seq "$runs"); do
        /usr/bin/python3 "$here/first-pixel.py" "$app"
        sleep 1
    done
' bash "$app" "$runs" "$here"
