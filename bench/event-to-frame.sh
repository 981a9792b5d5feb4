#!/usr/bin/env bash
# How soon a volume change reaches the screen, measured from inside the app: under a virtual
# X server with a PulseAudio server of its own, the app runs with its timing marks on
# (TINDRAL_BENCH_TRACE=1) while event-to-frame.py presses the volume keys (XTest) and changes
# the volume with `pactl`, one at a time, then pairs the marks: from the PulseAudio event to
# the notch's next frame (and to the first changed pixels), for a key and for a change made
# elsewhere. Build with the Makefile's flags (`make build`) for figures worth comparing.
#   bench/event-to-frame.sh [path/to/Tindral] [presses, default 20] [gap seconds, default 2.5]
set -euo pipefail
app="$(realpath "${1:-build/bin/Tindral}")"
presses="${2:-20}"
gap="${3:-2.5}"
[ -x "$app" ] || { echo "no program at $app (run make first)" >&2; exit 1; }
here="$(cd "$(dirname "$0")" && pwd)"

work="$(mktemp -d)"
pulse=
# With KEEP_LOG=file the app's log (its marks) is kept there.
cleanup() {
    [ -n "$pulse" ] && kill "$pulse" 2>/dev/null
    [ -n "${KEEP_LOG:-}" ] && cp "$work/app.log" "$KEEP_LOG"
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$XDG_CONFIG_HOME/Tindral" "$work/pulse/run" "$work/pulse/home"
printf '{"version":1,"values":{"firstLaunch":{"bool":false},"hudReplacement":{"bool":true}}}\n' \
    > "$XDG_CONFIG_HOME/Tindral/settings.json"

. "$(dirname "$0")/private-pulse.sh"   # $pulse, PULSE_SERVER, the sink "test"

# The helper refuses to run as root outside the test harness: as root, the bus that starts
# it runs in the harness's mode (the app itself does not).
[ "$(id -u)" = 0 ] && export TINDRAL_TESTING=1
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- bash -c '
    app="$1"; here="$2"; log="$3"; presses="$4"; gap="$5"
    xsetroot -solid "#3a6ea5" 2>/dev/null || true
    env -u TINDRAL_TESTING TINDRAL_BENCH_TRACE=1 "$app" >/dev/null 2>"$log" &
    pid=$!
    for i in $(seq 150); do grep -q "^trace frame" "$log" 2>/dev/null && break; sleep 0.1; done
    sleep 3
    python3 "$here/event-to-frame.py" "$log" "$presses" "$gap"
    kill -TERM $pid; wait $pid 2>/dev/null || true
' bash "$app" "$here" "$work/app.log" "$presses" "$gap"
