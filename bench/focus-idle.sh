#!/usr/bin/env bash
# Tindral at rest with three running focus sessions (the closed notch shows the countdown)
# and a task reminder due in an hour: processor share of one core and the wake-ups per
# second (context switches of the whole process), under a virtual X server. The countdown
# redraws once a second; the sessions and the reminder add no timers of their own.
#   bench/focus-idle.sh [path/to/Tindral] [seconds] [none]
# With "none" the same rest without sessions, for comparison.
set -euo pipefail
app="${1:-build/bin/Tindral}"
seconds="${2:-60}"
baseline="${3:-}"
[ -x "$app" ] || { echo "no program at $app (run make first)" >&2; exit 1; }

. "$(dirname "$0")/settled-user.sh"   # $work and the XDG folders; the settings follow
mkdir -p "$XDG_DATA_HOME/calendars/tasks"

# Seconds since 1 January 2001 (the stored form of a session's end).
ref=$(( $(date +%s) - 978307200 ))
session() { # id title ends-in-seconds
    printf '{\\"duration\\":3600,\\"enabledFocusMode\\":false,\\"endsAt\\":%d,\\"remainingWhenPaused\\":3600,\\"taskID\\":\\"%s\\",\\"title\\":\\"%s\\"}' \
        $(( ref + $3 )) "$1" "$2"
}
sessions="{\"string\":\"$(session a Write 3000)\"},{\"string\":\"$(session b Read 3300)\"},{\"string\":\"$(session c Plan 3500)\"}"
[ "$baseline" = none ] && sessions=""
cat > "$XDG_CONFIG_HOME/Tindral/settings.json" <<JSON
{"version":1,"values":{
  "firstLaunch":{"bool":false},
  "taskFocusSessions":{"array":[$sessions]}
}}
JSON
# A task of today with a reminder in an hour, in the tasks list.
printf 'Duviv Tasks' > "$XDG_DATA_HOME/calendars/tasks/displayname"
printf 'VTODO' > "$XDG_DATA_HOME/calendars/tasks/components"
alarm=$(date -u -d '+1 hour' +%Y%m%dT%H%M%SZ)
printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VTODO\r\nUID:r\r\nSUMMARY:Call back\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER;VALUE=DATE-TIME:%s\r\nEND:VALARM\r\nEND:VTODO\r\nEND:VCALENDAR\r\n' "$alarm" \
    > "$XDG_DATA_HOME/calendars/tasks/r.ics"

"$(dirname "$0")/measure-rest.sh" "$app" "$seconds"
