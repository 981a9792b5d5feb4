#!/usr/bin/env bash
# Opening the panel with a settled user's data (bench/fixtures/settled_user.py) at several
# scales, each in its own virtual X server and session bus: home with today's tasks, or the
# calendar page opened from home. Prints, per scale, each opening's first changed pixel,
# longest main-thread stall and processor time, and their medians (see settled-open.py).
#   bench/settled-open.sh [path/to/Tindral] [home|calendar] [scale …]
#   bench/settled-open.sh build/bin/Tindral home 0.25 1 2
#   bench/settled-open.sh build/bin/Tindral calendar 1 4
# HOVER_DELAY sets the hover delay in seconds (the app's default, 0.3, unless given).
set -euo pipefail
app="$(realpath "${1:-build/bin/Tindral}")"
page="${2:-home}"
shift 2 || true
scales=("$@")
[ ${#scales[@]} -gt 0 ] || scales=(0.25 1 2)
[ -x "$app" ] || { echo "no program at $app (run make first)" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is not installed" >&2; exit 1; }
here="$(cd "$(dirname "$0")" && pwd)"
# Where the calendar page's tile is on the open home page (x,y on 1920×1080): found on the
# screen (the red tile among the shortcuts, left of the thought of the day) unless given.
tile="${CALENDAR_TILE:-}"
for scale in "${scales[@]}"; do
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- \
        python3 "$here/settled-open.py" "$app" --scale "$scale" --page "$page" ${tile:+--tile "$tile"} \
        ${SHOTS:+--shots "$SHOTS"} ${HOVER_DELAY:+--hover-delay "$HOVER_DELAY"} --openings "${OPENINGS:-5}"
done
