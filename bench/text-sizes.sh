#!/usr/bin/env bash
# Text of any size and the costs around it, each case three times (or $2): the median, the
# least and the most of each figure, with the machine's load (1-minute average) before each run.
#   - the screen-time, timers and banner pages opened over a 200 MB stored text (an
#     application's name, a timer's title, the banner's draft), and over the largest that
#     the store keeps (3.9 MB); target: open ≤ 150 ms, no crash (tindral-text-sizes-bench);
#     for screen time also the longest turn of the main thread's loop while the history is
#     read at start (start_stall_ms);
#   - the closed notch while the player plays a track with a 100,000-character title: the
#     processor share of one core of Tindral and its adapter (bench/nowplaying.sh); ≤ 1 %;
#     and the same with a title of 60 characters, which scrolls too;
#   - the sounds page open under a virtual X server with two sounds playing on a sound server
#     of its own: the process's share of one core; ≤ 2 %;
#   - one settings write with a 10 MB settings file: the longest turn of the main thread's
#     event loop from the change until the file holds it, and of the same loop with nothing
#     written (tindral-settings-bench); ≤ 5 ms.
#   bench/text-sizes.sh [build/bin] [runs] [cases…]   (cases: pages notch sounds settings)
# The programs run on cores 0 and 1 (the timing cores), or on $BENCH_CORES; with it, the
# closed notch's case runs the app and its adapter there and the X server and the player
# on the other cores (bench/nowplaying.sh).
set -euo pipefail
bin="$(realpath "${1:-build/bin}")"
cores="${BENCH_CORES:-0,1}"
runs="${2:-3}"
shift 2 || true
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(pages notch sounds settings)
here="$(cd "$(dirname "$0")" && pwd)"
program="$bin/tindral-text-sizes-bench"
[ -x "$program" ] || { echo "no program at $program (run make first)" >&2; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
load() { cut -d' ' -f1 /proc/loadavg; }
# "case name value" lines.
record() { sed "s/^/$1 /" >>"$out"; }
has() { for c in "${cases[@]}"; do [ "$c" = "$1" ] && return 0; done; return 1; }

if has pages; then
    for page in screentime timers message; do
        for bytes in 200000000 3900000 20; do
            for _ in $(seq "$runs"); do
                echo "load $(load)" | record "$page-$bytes"
                if ! taskset -c "$cores" "$program" --page "$page" --bytes "$bytes" 2>/dev/null | record "$page-$bytes"; then
                    echo "crashed 1" | record "$page-$bytes"
                fi
            done
        done
    done
fi
if has notch; then
    # Beside it, a title of 60 characters: it too is wider than the notch and scrolls.
    for _ in $(seq "$runs"); do
        for chars in 100000 60; do
            echo "load $(load)" | record "notch-title-$chars"
            if [ -n "${BENCH_CORES:-}" ]; then
                TITLE_CHARS=$chars "$here/nowplaying.sh" "$bin/Tindral" 30
            else
                TITLE_CHARS=$chars taskset -c 0,1 "$here/nowplaying.sh" "$bin/Tindral" 30
            fi |
                sed -n 's/^cpu (Tindral + adapter): \([0-9.]*\) %.*/cpu_percent \1/p' | record "notch-title-$chars"
        done
    done
fi
if has sounds; then
    for _ in $(seq "$runs"); do
        echo "load $(load)" | record sounds-2-playing
        work=$(mktemp -d)
        (
            . "$here/private-pulse.sh"
            trap 'kill $pulse 2>/dev/null; wait $pulse 2>/dev/null' EXIT
            xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" env -u QT_QPA_PLATFORM \
                taskset -c "$cores" "$program" --page sounds --play 2 --seconds 20 2>/dev/null
        ) | record sounds-2-playing
        rm -rf "$work"
    done
fi
if has settings; then
    for _ in $(seq "$runs"); do
        echo "load $(load)" | record settings-10MB
        taskset -c "$cores" "$bin/tindral-settings-bench" --runs 5 --megabytes 10 |
            sed -n -e 's/^longest main-thread stall, change to file written *median *\([0-9.]*\) ms.*/stall_ms \1/p' \
                -e 's/^the same, the loop alone with nothing written (the machine) *median *\([0-9.]*\) ms.*/stall_nothing_written_ms \1/p' |
            record settings-10MB
    done
fi

python3 - "$out" <<'PY'
import sys, collections
values = collections.OrderedDict()
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) == 3:
        try:
            values.setdefault((parts[0], parts[1]), []).append(float(parts[2]))
        except ValueError:
            pass
for (case, name), v in values.items():
    s = sorted(v)
    print(f"{case:24} {name:22} median {s[len(s)//2]:11.2f}  min {s[0]:11.2f}  max {s[-1]:11.2f}  ({len(s)} runs)")
PY
