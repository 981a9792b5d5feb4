#!/usr/bin/env bash
# Measures Tindral at rest (notch closed, nothing playing): processor share of one core
# and resident memory over a window of time, under a virtual X server.
#   bench/idle.sh [path/to/Tindral] [seconds]
set -euo pipefail
app="${1:-build/bin/Tindral}"
seconds="${2:-60}"
[ -x "$app" ] || { echo "no program at $app (run make first)" >&2; exit 1; }

. "$(dirname "$0")/settled-user.sh"   # $work, the XDG folders, a settled user

xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- bash -c '
    app="$1"; seconds="$2"
    "$app" >/dev/null 2>&1 &
    pid=$!
    sleep 5    # let start-up settle before measuring
    ticks() { awk "{print \$14 + \$15}" /proc/$pid/stat; }
    hz=$(getconf CLK_TCK)
    t0=$(ticks); s0=$(date +%s.%N)
    peak=0
    end=$(( $(date +%s) + seconds ))
    while [ "$(date +%s)" -lt "$end" ]; do
        rss=$(awk "/VmRSS/ {print \$2}" /proc/$pid/status)
        [ "$rss" -gt "$peak" ] && peak=$rss
        sleep 1
    done
    t1=$(ticks); s1=$(date +%s.%N)
    kill -TERM $pid; wait $pid || true
    awk -v t="$((t1 - t0))" -v hz="$hz" -v s0="$s0" -v s1="$s1" -v rss="$peak" \
        "BEGIN { printf \"cpu: %.3f %% of one core over %.0f s\nrss: %.1f MB (peak)\n\", 100 * t / hz / (s1 - s0), s1 - s0, rss / 1024 }"
' bash "$app" "$seconds"
