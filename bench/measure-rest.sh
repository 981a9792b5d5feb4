#!/bin/sh
# Runs the app on an X server and a session bus of its own, lets it settle for 5 s, then
# prints the share of one core it used and its voluntary wake-ups per second over
# <seconds>. The caller sets the XDG folders (and the settings file) beforehand.
# Usage: bench/measure-rest.sh <app> <seconds>
set -eu
app="$1"; seconds="$2"

xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- bash -c '
    app="$1"; seconds="$2"
    "$app" >/dev/null 2>&1 &
    pid=$!
    sleep 5    # let start-up settle before measuring
    ticks() { awk "{print \$14 + \$15}" /proc/$pid/stat; }
    # Wake-ups per thread, so that a thread ending meanwhile takes none of the others away:
    # a thread present at both reads counts its difference, one started meanwhile all of its.
    declare -A before
    readSwitches() { local t; for t in /proc/$pid/task/*; do
        echo "${t##*/} $(awk "/^voluntary_ctxt_switches/ {print \$2}" "$t/status" 2>/dev/null)"; done; }
    hz=$(getconf CLK_TCK)
    t0=$(ticks); s0=$(date +%s.%N)
    while read -r tid n; do [ -n "$n" ] && before[$tid]=$n; done < <(readSwitches)
    sleep "$seconds"
    t1=$(ticks); s1=$(date +%s.%N)
    w0=0; w1=0
    while read -r tid n; do [ -n "$n" ] || continue; w1=$((w1 + n)); w0=$((w0 + ${before[$tid]:-0})); done < <(readSwitches)
    kill -TERM $pid; wait $pid || true
    awk -v t="$((t1 - t0))" -v w="$((w1 - w0))" -v hz="$hz" -v s0="$s0" -v s1="$s1" \
        "BEGIN { printf \"cpu: %.3f %% of one core over %.0f s\nwake-ups: %.1f per second\n\", 100 * t / hz / (s1 - s0), s1 - s0, w / (s1 - s0) }"
' bash "$app" "$seconds"
