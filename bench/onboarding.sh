#!/usr/bin/env bash
# A new user's first start, under a virtual X server: how long the onboarding window takes
# from being asked for to its first frame (the app's timing marks "onboarding-requested" and
# "onboarding-first-frame"; target under 300 ms), and when the closed notch's first pixel shows
# on such a start (compare with bench/startup.sh, a settled user's start). Each run starts
# with fresh, empty folders.
#   bench/onboarding.sh [path/to/Tindral] [runs]
set -euo pipefail
app="${1:-build/bin/Tindral}"
runs="${2:-5}"
[ -x "$app" ] || { echo "no program at $app (run make first)" >&2; exit 1; }
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- bash -c '
    app="$1"; runs="$2"; here="$3"; work="$4"
    xsetroot -solid "#3a6ea5"
    fresh() {
        rm -rf "$work/home"; mkdir -p "$work/home"
        export XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache"
    }
    echo "onboarding window, asked for to first frame (ms):"
    for i in $(seq "$runs"); do
        fresh
        TINDRAL_BENCH_TRACE=1 "$app" 2> "$work/trace.log" >/dev/null &
        pid=$!
        for _ in $(seq 300); do
            grep -q "^trace onboarding-first-frame " "$work/trace.log" && break
            sleep 0.05
        done
        kill "$pid"; wait "$pid" 2>/dev/null || true
        awk "/^trace onboarding-requested / && !a {a=\$3} /^trace onboarding-first-frame / && !b {b=\$3}
             END { if (a && b) printf \"  %.0f\n\", (b - a) * 1000; else print \"  no frame\" }" "$work/trace.log"
        sleep 1
    done
    echo "closed notch first pixel on a first start (ms from start):"
    for i in $(seq "$runs"); do
        fresh
        /usr/bin/python3 "$here/first-pixel.py" "$app"
        sleep 1
    done
' bash "$app" "$runs" "$here" "$work"
