#!/usr/bin/env bash
# Processor time Tindral takes while nothing moves, per 10 s (every thread, from
# /proc/<pid>/task/*/schedstat), under a virtual X server with openbox, after one opening on
# home: closed 1-11 s and 11-21 s after the closing (the memory given back after a closing
# falls here: at 4 s, 13 s and 30 s), closed 36-46 s after it (past all of that), and open on
# home 5-15 s after the opening (the status row's processor figure is sampled every 2 s).
# Each window is printed per round with the 1-minute load; then the median of the rounds
# with its least and most.
#   bench/still.sh [path/to/Tindral] [rounds, default 3]
# With several programs (APPS="a b"), the rounds alternate between them.
# The virtual X server and the program run on the cores of $BENCH_CORES when set.
set -euo pipefail
rounds="${2:-3}"
apps=(${APPS:-${1:-build/bin/Tindral}})
for a in "${apps[@]}"; do [ -x "$a" ] || { echo "no program at $a (run make first)" >&2; exit 1; }; done
for tool in xdotool openbox; do command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }; done

. "$(dirname "$0")/settled-user.sh"   # $work, the XDG folders, a settled user

pin=()
[ -n "${BENCH_CORES:-}" ] && pin=(taskset -c "$BENCH_CORES")
"${pin[@]}" xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- bash -c '
    rounds="$1"; shift
    openbox --sm-disable >/dev/null 2>&1 &
    sleep 1
    ticks() { local t=0 f; for f in /proc/$1/task/*/schedstat; do t=$((t + $(cut -d" " -f1 "$f" 2>/dev/null || echo 0))); done; echo $t; }
    window() { local a b; a=$(ticks $1); sleep 10; b=$(ticks $1); echo $((b - a)); }
    open() { xdotool mousemove 960 4; sleep 0.5; xdotool mousemove 961 6; }
    close() { xdotool mousemove 960 900; }
    results=()
    for r in $(seq "$rounds"); do
        for app in "$@"; do
            close
            "$app" >/dev/null 2>&1 &
            pid=$!
            sleep 8    # start-up
            open; sleep 2; close; sleep 1
            c1=$(window $pid); c2=$(window $pid); sleep 15; c3=$(window $pid)
            open; sleep 5
            o=$(window $pid)
            kill -TERM $pid; wait $pid 2>/dev/null || true
            line=$(awk -v a="$c1" -v b="$c2" -v c="$c3" -v o="$o" "BEGIN { printf \"%.2f %.2f %.2f %.2f\", a/1e6, b/1e6, c/1e6, o/1e6 }")
            results+=("$app $line")
            echo "round $r $app: closed 1-11 s $(cut -d" " -f1 <<<"$line") ms, 11-21 s $(cut -d" " -f2 <<<"$line") ms, 36-46 s $(cut -d" " -f3 <<<"$line") ms; open on home $(cut -d" " -f4 <<<"$line") ms (per 10 s), load $(cut -d" " -f1 /proc/loadavg)"
        done
    done
    for app in "$@"; do
        for k in 2 3 4 5; do
            printf "%s\n" "${results[@]}" | awk -v a="$app" -v k="$k" "\$1 == a { print \$k }" | sort -g |
                awk -v name="$(echo "closed 1-11 s|closed 11-21 s|closed 36-46 s|open on home" | cut -d"|" -f$((k - 1)))" -v a="$app" \
                    "{ v[NR] = \$1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf \"%s, %s: %.2f ms per 10 s (%.2f-%.2f)\n\", a, name, m, v[1], v[NR] }"
        done
    done
' bash "$rounds" "${apps[@]}"
