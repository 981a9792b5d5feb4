#!/usr/bin/env bash
# A volume key to the level indicator under a virtual X server with a PulseAudio server of
# its own: the time from `xdotool key XF86AudioRaiseVolume` to the indicator's first frame
# at the top of the screen, then the same for a volume change made elsewhere (`pactl`).
# Extra settings go after the folder as key=JSON pairs (inlineHUD=true …). With a
# screenshot folder it keeps a picture of each.
#   bench/level-indicator.sh [path/to/Tindral] [screenshot folder] [key=value …]
set -euo pipefail
app="$(realpath "${1:-build/bin/Tindral}")"
shots="${2:-}"
shift 2 2>/dev/null || shift $#
[ -x "$app" ] || { echo "no program at $app (run make first)" >&2; exit 1; }
[ -n "$shots" ] && mkdir -p "$shots" && shots="$(realpath "$shots")"
here="$(cd "$(dirname "$0")" && pwd)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$XDG_CONFIG_HOME/Tindral" "$work/pulse/run" "$work/pulse/home"
values='"firstLaunch":{"bool":false},"hudReplacement":{"bool":true}'
for pair in "$@"; do
    key="${pair%%=*}"; value="${pair#*=}"
    case "$value" in true|false) kind=bool ;; *) kind=real ;; esac
    values="$values,\"$key\":{\"$kind\":$value}"
done
printf '{"version":1,"values":{%s}}\n' "$values" > "$XDG_CONFIG_HOME/Tindral/settings.json"

. "$(dirname "$0")/private-pulse.sh"   # $pulse, PULSE_SERVER, the sink "test"

# The helper refuses to run as root outside the test harness: as root, the bus that starts
# it runs in the harness's mode (the app itself does not).
[ "$(id -u)" = 0 ] && export TINDRAL_TESTING=1
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- bash -c '
    app="$1"; shots="$2"; here="$3"
    xsetroot -solid "#3a6ea5" 2>/dev/null || true
    shot() { [ -n "$shots" ] && ffmpeg -loglevel error -y -f x11grab -video_size 760x120 -i "$DISPLAY+580,0" -frames:v 1 "$shots/$1.png"; true; }
    env -u TINDRAL_TESTING "$app" >/dev/null 2>"${shots:-/tmp}/level-app.log" &
    pid=$!
    sleep 7
    python3 "$here/top-change.py" "volume key" xdotool key XF86AudioRaiseVolume
    sleep 0.15; shot volume-key
    echo "sink after the key: $(pactl get-sink-volume test | head -1 | awk "{print \$5}")"
    sleep 3
    python3 "$here/top-change.py" "pactl" pactl set-sink-volume test 25%
    sleep 0.15; shot volume-elsewhere
    # A press on the bar of the shown indicator sets the level there.
    sleep 2
    pactl set-sink-volume test 30%
    sleep 0.4
    xdotool mousemove 1000 48 click 1
    sleep 0.1; shot pressed-on-bar
    echo "sink after a press on the bar: $(pactl get-sink-volume test | head -1 | awk "{print \$5}")"
    sleep 3
    kill -TERM $pid; wait $pid 2>/dev/null || true
' bash "$app" "$shots" "$here"
kill $pulse 2>/dev/null || true
