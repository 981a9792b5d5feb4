#!/usr/bin/env bash
# Measures opening and closing the panel: the processor time Tindral takes for `cycles`
# openings (on home, or on the shelf where it holds items) and closings again (the pointer
# moved onto the notch and away), under a virtual X server with the software renderer, and
# beside it the same cycles of its floor, tindral-opening-floor-bench (the panel's window,
# bare, whose black rounded shape grows and shrinks with the same springs on the same
# renderer, the window cut to it at every frame as the panel's is where nothing composites),
# driven by the same pointer moves. The two alternate, `pairs` times under one virtual X
# server, so that both see the same machine. The floor's cycles are run once first, not
# counted (the first program run on an idle core reads slower). Prints each pair (with the
# 1-minute load after it), the median of the pairs' ratios with their least and most, the
# medians and their ratio (want at most 1.5); the pairs' ratios for the openings alone and
# the closings alone (each from the pointer's move onto the notch, or away from it, to the
# next move), which show which of the two costs more against its floor; and, for reference,
# the floor as a plain transparent window that is never cut (its shape is not seen on this
# server, which composites nothing) and the ratio to it. The panel's large redraws are what
# this weighs, so an environment setting of the drawing path (QT_XCB_NO_MITSHM=1 …) is
# compared by running it with and without.
#   bench/opening.sh [path/to/Tindral] [cycles, default 10] [pairs, default 3]
# With SCALE=n (0.25 to 4) the user has the data of bench/fixtures/settled_user.py at that
# size; without, a settled user with no data. The virtual X server and the programs run on the
# cores of $BENCH_CORES when set (a list for taskset), else wherever the system puts them.
set -euo pipefail
app="${1:-build/bin/Tindral}"
cycles="${2:-10}"
pairs="${3:-3}"
floor="$(dirname "$app")/tindral-opening-floor-bench"
[ -x "$app" ] || { echo "no program at $app (run make first)" >&2; exit 1; }
[ -x "$floor" ] || { echo "no program at $floor (run make first)" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "xdotool is not installed" >&2; exit 1; }

. "$(dirname "$0")/settled-user.sh"   # $work, the XDG folders, a settled user
if [ -n "${SCALE:-}" ]; then
    python3 "$(dirname "$0")/fixtures/settled_user.py" --scale "$SCALE" >/dev/null
fi

pin=()
[ -n "${BENCH_CORES:-}" ] && pin=(taskset -c "$BENCH_CORES")
"${pin[@]}" xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- bash -c '
    app="$1"; cycles="$2"; floor="$3"; pairs="$4"
    # Processor time in nanoseconds of every thread of a process.
    ticks() { local t=0 f; for f in /proc/$1/task/*/schedstat; do t=$((t + $(cut -d" " -f1 "$f" 2>/dev/null || echo 0))); done; echo $t; }
    # The cycles of one program; prints milliseconds per cycle, then per opening and per
    # closing.
    run() {
        "$@" >/dev/null 2>&1 &
        local pid=$! t0 t1 t2 open=0 close=0
        sleep 8    # start-up
        # One opening first, so that the views are built before measuring.
        xdotool mousemove 960 4; sleep 0.5; xdotool mousemove 961 6; sleep 2; xdotool mousemove 960 900; sleep 2
        t0=$(ticks $pid)
        for i in $(seq "$cycles"); do
            xdotool mousemove 960 4; sleep 0.3; xdotool mousemove 961 6; sleep 1.5
            t1=$(ticks $pid)
            xdotool mousemove 960 900; sleep 1.5
            t2=$(ticks $pid)
            open=$((open + t1 - t0)); close=$((close + t2 - t1)); t0=$t2
        done
        kill -TERM $pid; wait $pid 2>/dev/null || true
        awk -v o="$open" -v c="$close" -v n="$cycles" "BEGIN { printf \"%.1f %.1f %.1f\", (o + c) / 1e6 / n, o / 1e6 / n, c / 1e6 / n }"
    }
    ratio() { awk -v a="$1" -v f="$2" "BEGIN { printf \"%.3f\", a / f }"; }
    # The first program run on an idle core reads slower, by a tenth and more, whichever it is
    # (the floor run first costs more than the floor run after it): the cycles of the floor are
    # run once, not counted, so that a cold core is not weighed against the app alone, which
    # runs first in each pair.
    run "$floor" >/dev/null
    apps=(); floors=(); plains=(); ratios=(); openRatios=(); closeRatios=()
    for i in $(seq "$pairs"); do
        read -r a ao ac <<< "$(run "$app")"; read -r f fo fc <<< "$(run "$floor")"; read -r p _ _ <<< "$(run "$floor" --unshaped)"
        apps+=("$a"); floors+=("$f"); plains+=("$p")
        ratios+=("$(ratio "$a" "$f")"); openRatios+=("$(ratio "$ao" "$fo")"); closeRatios+=("$(ratio "$ac" "$fc")")
        awk -v i="$i" -v a="$a" -v f="$f" -v p="$p" -v l="$(cut -d" " -f1 /proc/loadavg)" "BEGIN { printf \"pair %d: Tindral %.1f ms, floor %.1f ms per opening and closing: %.2fx (plain window %.1f ms: %.2fx), load %s\n\", i, a, f, a / f, p, a / p, l }"
        awk -v ao="$ao" -v fo="$fo" -v ac="$ac" -v fc="$fc" "BEGIN { printf \"  opening %.1f ms against %.1f: %.2fx; closing %.1f ms against %.1f: %.2fx\n\", ao, fo, ao / fo, ac, fc, ac / fc }"
    done
    median() { printf "%s\n" "$@" | sort -g | awk "{ v[NR] = \$1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }"; }
    # "LABEL: median Mx (least-most)" of the ratios after the label.
    spread() { local label="$1"; shift; printf "%s\n" "$@" | sort -g | awk -v l="$label" -v m="$(median "$@")" "{ v[NR] = \$1 } END { printf \"%s: median %.2fx (%.2f-%.2f)\n\", l, m, v[1], v[NR] }"; }
    spread pairs "${ratios[@]}"
    spread "  openings alone" "${openRatios[@]}"
    spread "  closings alone" "${closeRatios[@]}"
    ma=$(median "${apps[@]}"); mf=$(median "${floors[@]}")
    echo "processor time per opening and closing: $ma ms (median, $cycles cycles a run)"
    echo "floor (the panel window bare, cut to its shape, the same springs and renderer): $mf ms"
    awk -v a="$ma" -v f="$mf" "BEGIN { printf \"ratio: %.2f (want at most 1.5)\n\", a / f }"
    mp=$(median "${plains[@]}")
    echo "for reference, the floor as a plain window never cut to its shape: $mp ms"
    awk -v a="$ma" -v p="$mp" "BEGIN { printf \"ratio to it: %.2f\n\", a / p }"
' bash "$app" "$cycles" "$floor" "$pairs"
