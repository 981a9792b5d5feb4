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

. "$(dirname "$0")/settled-user.sh"   # $work and the XDG folders; the settings follow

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

"$(dirname "$0")/measure-rest.sh" "$app" "$seconds"
