#!/usr/bin/env bash
# Tindral at rest with three running countdowns (the closed notch shows the timers
# activity, which redraws every half second): processor share of one core and the wake-ups
# per second (context switches of the whole process), under a virtual X server. Each
# countdown waits for its end with one sleep of at most an hour and adds nothing per second.
#   bench/timers.sh [path/to/Tindral] [seconds] [none]
# With "none" the same rest with no timer running (the three built-ins idle), for
# comparison: the timers then keep no timer of their own at all.
set -euo pipefail
app="${1:-build/bin/Tindral}"
seconds="${2:-60}"
baseline="${3:-}"
[ -x "$app" ] || { echo "no program at $app (run make first)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$XDG_CONFIG_HOME/Tindral"

# Seconds since 1 January 2001 (the stored form of a timer's end).
ref=$(( $(date +%s) - 978307200 ))
countdown() { # id title accent ends-in-seconds
    printf '{\\"accent\\":\\"%s\\",\\"banked\\":0,\\"completedFocus\\":0,\\"duration\\":3600,\\"endsAt\\":%d,\\"glasses\\":0,\\"glassesDay\\":\\"\\",\\"id\\":\\"%s\\",\\"kind\\":\\"countdown\\",\\"laps\\":[],\\"phase\\":\\"focus\\",\\"status\\":\\"running\\",\\"title\\":\\"%s\\"}' \
        "$3" $(( ref + $4 )) "$1" "$2"
}
items="{\"string\":\"$(countdown a Tea indigo 3000)\"},{\"string\":\"$(countdown b Bread pink 3300)\"},{\"string\":\"$(countdown c Laundry amber 3500)\"}"
[ "$baseline" = none ] && items=""
cat > "$XDG_CONFIG_HOME/Tindral/settings.json" <<JSON
{"version":1,"values":{
  "firstLaunch":{"bool":false},
  "timerItems":{"array":[$items]}
}}
JSON

xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- bash -c '
    app="$1"; seconds="$2"
    "$app" >/dev/null 2>&1 &
    pid=$!
    sleep 5    # let start-up settle before measuring
    ticks() { awk "{print \$14 + \$15}" /proc/$pid/stat; }
    switches() { local s=0; for t in /proc/$pid/task/*/status; do
        s=$(( s + $(awk "/^voluntary_ctxt_switches/ {print \$2}" "$t") )); done; echo $s; }
    hz=$(getconf CLK_TCK)
    t0=$(ticks); w0=$(switches); s0=$(date +%s.%N)
    sleep "$seconds"
    t1=$(ticks); w1=$(switches); s1=$(date +%s.%N)
    kill -TERM $pid; wait $pid || true
    awk -v t="$((t1 - t0))" -v w="$((w1 - w0))" -v hz="$hz" -v s0="$s0" -v s1="$s1" \
        "BEGIN { printf \"cpu: %.3f %% of one core over %.0f s\nwake-ups: %.1f per second\n\", 100 * t / hz / (s1 - s0), s1 - s0, w / (s1 - s0) }"
' bash "$app" "$seconds"
