#!/usr/bin/env bash
# Now playing against its floor, alternated in one run: the processor share of one core taken
# by Tindral and its now-playing adapter while mpv plays a tone on a private session bus (as
# bench/nowplaying.sh measures it), then that of tindral-scroll-floor-bench (one line of text
# moved 24 times a second at 30 points a second, drawn as the app draws), then the app again …, `pairs`
# times under one virtual X server, so that both see the same machine. Prints each pair, the
# medians and their ratio (want at most 1.2).
#   bench/nowplaying-floor.sh [path/to/Tindral] [seconds per run, default 30] [pairs, default 3]
# The virtual X server, the player and the programs run on the cores of $BENCH_CORES when set
# (a list for taskset), else wherever the system puts them.
set -euo pipefail
app="${1:-build/bin/Tindral}"
seconds="${2:-30}"
pairs="${3:-3}"
floor="$(dirname "$app")/tindral-scroll-floor-bench"
[ -x "$app" ] || { echo "no program at $app (run make first)" >&2; exit 1; }
[ -x "$floor" ] || { echo "no program at $floor (run make first)" >&2; exit 1; }
for tool in mpv sox; do command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }; done

. "$(dirname "$0")/settled-user.sh"   # $work, the XDG folders, a settled user
sox -n -r 44100 -c 2 --comment "" --add-comment "TITLE=Benchmark Tone" --add-comment "ARTIST=Tindral" \
    "$work/tone.ogg" synth 3600 sine 440 vol 0.1

pin=()
[ -n "${BENCH_CORES:-}" ] && pin=(taskset -c "$BENCH_CORES")
"${pin[@]}" xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- bash -c '
    app="$1"; seconds="$2"; pairs="$3"; floor="$4"; tone="$5"
    mpv --no-video --ao=null --no-terminal --loop=inf "$tone" >/dev/null 2>&1 &
    player=$!
    sleep 2
    ticks() { local t=0 f; for p in "$@"; do for f in /proc/$p/task/*/schedstat; do t=$((t + $(cut -d" " -f1 "$f" 2>/dev/null || echo 0))); done; done; echo $t; }
    # The share of one core, in per cent, of a program and its children over `seconds`.
    measure() {
        "$@" >/dev/null 2>&1 &
        local pid=$! t0 t1 s0 s1 children
        sleep 8    # start-up, the self-test and the first lines
        children=$(pgrep -P $pid || true)
        t0=$(ticks $pid $children); s0=$(date +%s.%N)
        sleep "$seconds"
        t1=$(ticks $pid $children); s1=$(date +%s.%N)
        kill -TERM $pid; wait $pid 2>/dev/null || true
        awk -v t="$((t1 - t0))" -v s0="$s0" -v s1="$s1" "BEGIN { printf \"%.3f\", 100 * t / 1e9 / (s1 - s0) }"
    }
    apps=(); floors=()
    for i in $(seq "$pairs"); do
        a=$(measure "$app"); f=$(measure "$floor")
        apps+=("$a"); floors+=("$f")
        awk -v i="$i" -v a="$a" -v f="$f" "BEGIN { printf \"pair %d: now playing %.3f %%, floor %.3f %% of one core: %.2fx\n\", i, a, f, a / f }"
    done
    kill -TERM $player; wait $player 2>/dev/null || true
    median() { printf "%s\n" "$@" | sort -g | awk "{ v[NR] = \$1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }"; }
    ma=$(median "${apps[@]}"); mf=$(median "${floors[@]}")
    awk -v a="$ma" -v f="$mf" -v s="$seconds" "BEGIN { printf \"median over %d s runs: now playing %.3f %%, floor %.3f %%; ratio %.2f (want at most 1.2)\n\", s, a, f, a / f }"
' bash "$app" "$seconds" "$pairs" "$floor" "$work/tone.ogg"
