#!/usr/bin/env bash
# Measures the open panel held on the home page: the processor share of one core taken by
# Tindral (and its now-playing adapter) with nothing playing, then while mpv plays a tone on
# a private session bus, under a virtual X server. The pointer rests on the notch, so the
# panel stays open on home; with nothing playing nothing should tick but the Next Up
# card's 30 s timeline, while playing the progress row ticks at most every 0.1 s.
#   bench/home.sh [path/to/Tindral] [seconds] [screenshot.png]
set -euo pipefail
app="${1:-build/bin/Tindral}"
seconds="${2:-60}"
shot="${3:-}"
[ -x "$app" ] || { echo "no program at $app (run make first)" >&2; exit 1; }
for tool in mpv sox xdotool; do command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }; done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$XDG_CONFIG_HOME/Tindral"
printf '{"version":1,"values":{"firstLaunch":{"bool":false}}}\n' > "$XDG_CONFIG_HOME/Tindral/settings.json"
sox -n -r 44100 -c 2 --comment "" --add-comment "TITLE=Benchmark Tone" --add-comment "ARTIST=Tindral" \
    "$work/tone.ogg" synth 900 sine 440 vol 0.1

xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- bash -c '
    app="$1"; seconds="$2"; tone="$3"; shot="$4"
    "$app" >/dev/null 2>&1 &
    pid=$!
    sleep 8    # start-up and the first lines
    # The pointer on the notch opens the panel on home and keeps it open.
    xdotool mousemove 960 4; sleep 0.5; xdotool mousemove 961 6; sleep 3
    hz=$(getconf CLK_TCK)
    ticks() { local t=0; for p in "$@"; do [ -r /proc/$p/stat ] && t=$((t + $(awk "{print \$14 + \$15}" /proc/$p/stat))); done; echo $t; }
    measure() {
        local label="$1"; shift
        local t0 s0 t1 s1
        t0=$(ticks "$@"); s0=$(date +%s.%N)
        sleep "$seconds"
        t1=$(ticks "$@"); s1=$(date +%s.%N)
        awk -v t="$((t1 - t0))" -v hz="$hz" -v s0="$s0" -v s1="$s1" -v l="$label" \
            "BEGIN { printf \"%s: %.3f %% of one core over %.0f s\n\", l, 100 * t / hz / (s1 - s0), s1 - s0 }"
    }
    adapter=$(pgrep -P $pid -f "tindral-nowplaying-adapter stream" || true)
    measure "home open, nothing playing (want < 1 %)" $pid $adapter
    mpv --no-video --ao=null --no-terminal --loop=inf "$tone" >/dev/null 2>&1 &
    player=$!
    sleep 5
    adapter=$(pgrep -P $pid -f "tindral-nowplaying-adapter stream" || true)
    if [ -n "$shot" ]; then xwd -root -silent > "$shot.xwd" && ffmpeg -loglevel error -y -i "$shot.xwd" "$shot"; rm -f "$shot.xwd"; fi
    measure "home open, a track playing (want < 5 %)" $pid $adapter
    kill -TERM $pid; wait $pid || true
    kill -TERM $player; wait $player || true
' bash "$app" "$seconds" "$work/tone.ogg" "$shot"
