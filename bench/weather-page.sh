#!/usr/bin/env bash
# Measures the weather page held open: the processor share of one core taken by Tindral and
# by the X server while the page shows (its sky moving), under a virtual X server with
# openbox and the software renderer. The pointer opens the panel on home, chooses the
# weather page in the tool dock and rests there; nothing answers the weather lookup here, so
# the page shows its sky over its loading or error state. Want under 2 % for the app.
#   bench/weather-page.sh [path/to/Tindral] [seconds, default 20] [screenshot.png]
# With WEATHER_CODE (the forecast service's code, e.g. 0 clear, 3 cloudy, 63 rain) a stored
# forecast of that weather is shown instead, by day or, with WEATHER_DAY=0, by night. With
# WEATHER_FRAMES=1 the frames the window drew while measured are counted too (the scene
# graph's timing log, which costs a little itself). BENCH_DISPLAY picks the X display's number
# (else the first free one). WEATHER_SHOT_END=1 takes the screenshot after the measurement
# instead of before it (by then the lookup has failed: the error state). WEATHER_PERF=FILE
# records where the app's time goes (perf) while it is measured, sampled WEATHER_PERF_RATE times a
# second (default 499); the recording costs too.
# WEATHER_SETTLE is how long the page shows before it is measured (default 3 s): without a
# stored forecast it shows its loading state until the place lookup gives up (8 s), then the
# error state, so WEATHER_SETTLE=10 measures the error state alone.
set -euo pipefail
app="${1:-build/bin/Tindral}"
seconds="${2:-20}"
shot="${3:-}"
[ -x "$app" ] || { echo "no program at $app (run make first)" >&2; exit 1; }
for tool in xdotool openbox; do command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }; done

. "$(dirname "$0")/settled-user.sh"   # $work, the XDG folders, a settled user
if [ -n "${WEATHER_CODE:-}" ]; then
    python3 "$(dirname "$0")/weather-forecast.py" "$WEATHER_CODE" "${WEATHER_DAY:-1}" "$XDG_CONFIG_HOME/Tindral/settings.json"
fi
frames="${WEATHER_FRAMES:+$work/frames.log}"
export frames

server_number=(-a)
[ -z "${BENCH_DISPLAY:-}" ] || server_number=(-n "$BENCH_DISPLAY")
xvfb-run "${server_number[@]}" -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- bash -c '
    app="$1"; seconds="$2"; shot="$3"
    openbox >/dev/null 2>&1 &
    wm=$!
    server=$(pgrep -n -f "Xvfb $DISPLAY " || true)
    if [ -n "$frames" ]; then
        QSG_RENDER_TIMING=1 QT_LOGGING_RULES="qt.scenegraph.time.renderloop=true" "$app" >/dev/null 2>"$frames" &
    else
        "$app" >/dev/null 2>&1 &
    fi
    pid=$!
    sleep 8    # start-up
    ticks() { local t=0 f; for p in "$@"; do for f in /proc/$p/task/*/schedstat; do t=$((t + $(cut -d" " -f1 "$f" 2>/dev/null || echo 0))); done; done; echo $t; }
    share() { awk -v t="$1" -v s="$2" "BEGIN { printf \"%.2f\", 100 * t / 1e9 / s }"; }
    # Open on home, then the weather tool: the seventh icon of the dock (x 902, y 413).
    xdotool mousemove 960 4; sleep 0.5; xdotool mousemove 961 6; sleep 3
    xdotool mousemove 902 413 click 1; sleep "${WEATHER_SETTLE:-3}"
    if [ -n "$shot" ] && [ -z "${WEATHER_SHOT_END:-}" ]; then import -window root "$shot"; fi
    drawn() { if [ -n "$frames" ]; then grep -ci "rendered in\|frame rendered" "$frames" || true; else echo 0; fi; }
    f0=$(drawn)
    a0=$(ticks $pid); x0=$(ticks $server); s0=$(date +%s.%N)
    if [ -n "${WEATHER_PERF:-}" ]; then
        perf record -q -F ${WEATHER_PERF_RATE:-499} ${WEATHER_PERF_GRAPH:--g} -p $pid -o "$WEATHER_PERF" -- sleep "$seconds" >/dev/null 2>&1
    else
        sleep "$seconds"
    fi
    a1=$(ticks $pid); x1=$(ticks $server); s1=$(date +%s.%N)
    f1=$(drawn)
    if [ -n "$shot" ] && [ -n "${WEATHER_SHOT_END:-}" ]; then import -window root "$shot"; fi
    s=$(awk -v a="$s0" -v b="$s1" "BEGIN { print b - a }")
    echo "weather page shown $(printf %.0f "$s") s: app $(share $((a1 - a0)) "$s") % of one core (want under 2 %), X server $(share $((x1 - x0)) "$s") %${frames:+, $(awk -v f=$((f1 - f0)) -v s="$s" "BEGIN { printf \"%.1f\", f / s }") frames a second}"
    kill -TERM $pid; wait $pid 2>/dev/null || true
    kill -TERM $wm; wait $wm 2>/dev/null || true
' bash "$app" "$seconds" "$shot"
