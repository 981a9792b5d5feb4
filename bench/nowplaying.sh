#!/usr/bin/env bash
# Measures now playing while a track plays: the processor share of one core taken by
# Tindral and its now-playing adapter together, with mpv (and its MPRIS plug-in) playing a
# tone on a private session bus, under a virtual X server. Nothing should poll: the
# adapter wakes on the player's MPRIS signals only.
#   bench/nowplaying.sh [path/to/Tindral] [seconds] [screenshot.png]
# With COUNT_FRAMES=1 it also counts the frames the app draws a second (from the scene
# graph's timing log, which costs a little itself). With PERF_RECORD=file.data it also
# records the app's call graphs with perf over the measured time (PERF_FREQUENCY samples a
# second, 997 unless given; PERF_CALLS=" " records no call graphs). With TITLE_CHARS=n the
# track's title is n characters of words (a player may send a title of any size). With
# BENCH_CORES=list (taskset's form) the app and its adapter run on those cores and the rest
# of the benchmark (the X server, the player, the bus) on the others, so that nothing else
# of it shares the measured cores.
set -euo pipefail
app="${1:-build/bin/Tindral}"
seconds="${2:-60}"
shot="${3:-}"
[ -x "$app" ] || { echo "no program at $app (run make first)" >&2; exit 1; }
for tool in mpv sox; do command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }; done

. "$(dirname "$0")/settled-user.sh"   # $work, the XDG folders, a settled user
title="Benchmark Tone"
if [ -n "${TITLE_CHARS:-}" ]; then
    title=$(python3 -c 'import sys; n = int(sys.argv[1]); p = "A very long title of a track "; print((p * (n // len(p) + 1))[:n])' "$TITLE_CHARS")
fi
sox -n -r 44100 -c 2 --comment "" --add-comment "TITLE=$title" --add-comment "ARTIST=Tindral" \
    "$work/tone.ogg" synth 600 sine 440 vol 0.1

[ "${COUNT_FRAMES:-0}" = 1 ] && export QT_LOGGING_RULES="qt.scenegraph.time.renderloop=true"
pin=()
if [ -n "${BENCH_CORES:-}" ]; then
    # The cores this benchmark may use, less the measured ones, for everything but the app.
    others=$(python3 -c 'import os, sys
def cpus(text):
    out = set()
    for part in text.split(","):
        a, _, b = part.partition("-")
        out.update(range(int(a), int(b or a) + 1))
    return out
rest = sorted(os.sched_getaffinity(0) - cpus(sys.argv[1]))
print(",".join(map(str, rest)))' "$BENCH_CORES")
    [ -n "$others" ] || { echo "no cores left beside BENCH_CORES=$BENCH_CORES for the X server" >&2; exit 1; }
    pin=(taskset -c "$others")
    export BENCH_APP_PIN="taskset -c $BENCH_CORES"
fi
"${pin[@]}" xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- bash -c '
    app="$1"; seconds="$2"; tone="$3"; shot="$4"
    mpv --no-video --ao=null --no-terminal --loop=inf "$tone" >/dev/null 2>&1 &
    player=$!
    sleep 2
    ${BENCH_APP_PIN:-} "$app" >/dev/null 2>"$(dirname "$tone")/log" &
    pid=$!
    sleep 8    # start-up, the self-test and the first lines
    adapter=$(pgrep -P $pid -f "tindral-nowplaying-adapter stream" || true)
    [ -n "$adapter" ] || echo "warning: no adapter process found" >&2
    if [ -n "$shot" ]; then
        xwd -root -silent > "$shot.xwd"
        if command -v ffmpeg >/dev/null; then ffmpeg -loglevel error -y -i "$shot.xwd" "$shot"; else convert "xwd:$shot.xwd" "$shot"; fi
        rm -f "$shot.xwd"
    fi
    # Processor time in nanoseconds of every thread of the given processes (the
    # scheduler'"'"'s own count, finer than the clock ticks of /proc/<pid>/stat).
    ticks() { local t=0 f; for p in "$@"; do for f in /proc/$p/task/*/schedstat; do t=$((t + $(cut -d" " -f1 "$f" 2>/dev/null || echo 0))); done; done; echo $t; }
    hz=1000000000
    frames() { grep -c "Frame rendered" "$(dirname "$tone")/log" || true; }
    a0=$(ticks $adapter); t0=$(ticks $pid $adapter); f0=$(frames); s0=$(date +%s.%N)
    if [ -n "${PERF_RECORD:-}" ]; then
        perf record -q -F ${PERF_FREQUENCY:-997} ${PERF_CALLS:---call-graph dwarf,16384} -p $pid -o "$PERF_RECORD" -- sleep "$seconds" 2>/dev/null
    else
        sleep "$seconds"
    fi
    a1=$(ticks $adapter); t1=$(ticks $pid $adapter); f1=$(frames); s1=$(date +%s.%N)
    kill -TERM $pid; wait $pid || true
    kill -TERM $player; wait $player || true
    awk -v t="$((t1 - t0))" -v a="$((a1 - a0))" -v hz="$hz" -v s0="$s0" -v s1="$s1" \
        "BEGIN { printf \"cpu (Tindral + adapter): %.3f %% of one core over %.0f s (adapter alone: %.3f %%)\n\", 100 * t / hz / (s1 - s0), s1 - s0, 100 * a / hz / (s1 - s0) }"
    [ "$f1" -gt 0 ] && awk -v f="$((f1 - f0))" -v s0="$s0" -v s1="$s1" "BEGIN { printf \"frames drawn: %.1f a second\n\", f / (s1 - s0) }" || true
' bash "$app" "$seconds" "$work/tone.ogg" "$shot"
