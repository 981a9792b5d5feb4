#!/usr/bin/env bash
# Where the processor time of opening and closing the panel goes: runs one program (Tindral,
# or its floor with `floor`) as bench/opening.sh does, records `cycles` openings and closings
# with perf (DWARF stacks), and prints the milliseconds per cycle spent in each part of a
# frame (animation ticks, the scene's sync, the renderer's render list, its nodes, the window
# image sent to X), from perf's inclusive share of each part's entry function.
#   bench/opening-profile.sh [path/to/Tindral | floor] [cycles, default 8] [out.data]
# Runs on the cores of $BENCH_CORES when set. Keeps the recording in out.data when given.
set -euo pipefail
app="${1:-build/bin/Tindral}"
cycles="${2:-8}"
out="${3:-}"
[ "$app" = floor ] && app="build/bin/tindral-opening-floor-bench"
[ -x "$app" ] || { echo "no program at $app" >&2; exit 1; }
. "$(dirname "$0")/settled-user.sh"
data="${out:-$work/perf.data}"
pin=()
[ -n "${BENCH_CORES:-}" ] && pin=(taskset -c "$BENCH_CORES")
"${pin[@]}" xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" dbus-run-session -- bash -c '
    app="$1"; cycles="$2"; data="$3"
    ticks() { local t=0 f; for f in /proc/$1/task/*/schedstat; do t=$((t + $(cut -d" " -f1 "$f" 2>/dev/null || echo 0))); done; echo $t; }
    "$app" >/dev/null 2>&1 &
    pid=$!
    sleep 8
    xdotool mousemove 960 4; sleep 0.5; xdotool mousemove 961 6; sleep 2; xdotool mousemove 960 900; sleep 2
    perf record -q -F 4999 --call-graph dwarf,32768 -p $pid -o "$data" >/dev/null 2>&1 &
    rec=$!
    sleep 1
    t0=$(ticks $pid)
    for i in $(seq "$cycles"); do
        xdotool mousemove 960 4; sleep 0.3; xdotool mousemove 961 6; sleep 1.5
        xdotool mousemove 960 900; sleep 1.5
    done
    t1=$(ticks $pid)
    kill -INT $rec; wait $rec 2>/dev/null || true
    kill -TERM $pid; wait $pid 2>/dev/null || true
    echo "processor time per cycle: $(awk -v t=$((t1 - t0)) -v n=$cycles "BEGIN { printf \"%.1f\", t / 1e6 / n }") ms"
    echo "$(( (t1 - t0) ))" > "$data.ns"
' bash "$app" "$cycles" "$data"
total_ns=$(cat "$data.ns")
# Inclusive share of each part's entry function, as milliseconds per cycle.
perf report -i "$data" --children --stdio -g none --sort sym 2>/dev/null |
    awk -v ns="$total_ns" -v n="$cycles" '
        BEGIN {
            part["QUnifiedTimer::updateAnimationTimers"] = "animation ticks"
            part["QQmlBinding::update"] = "  of which bindings"
            part["QQuickWindowPrivate::polishItems"] = "polish"
            part["QQuickWindowPrivate::syncSceneGraph"] = "sync"
            part["QSGAbstractSoftwareRenderer::buildRenderList"] = "render list: build"
            part["QSGAbstractSoftwareRenderer::optimizeRenderList"] = "render list: optimise (regions)"
            part["QSGAbstractSoftwareRenderer::renderNodes"] = "drawing: nodes"
            part["QSGSoftwareRenderer::render"] = "drawing: all"
            part["QBackingStore::flush"] = "window image to X (flush)"
            part["QXcbWindow::setMask"] = "window shape"
            part["QSGRenderer::preprocess"] = "pictures taken (preprocess)"
            part["QQuickWindowPrivate::updateDirtyNodes"] = "  of which dirty items"
            part["xcb_put_image"] = "  of which pixels sent"
            part["QSGAbstractSoftwareRenderer::nodeRemoved"] = "  nodes removed"
            part["QSGSoftwareRenderableNode::renderNode"] = "  node renders"
            part["QRegion::operator+="] = "  QRegion +="
            part["QRegion::intersected"] = "  QRegion intersected"
            part["QRegion::subtracted"] = "  QRegion subtracted"
        }
        /%/ {
            for (f in part) if (index($0, "] " f) && !seen[f]) {
                seen[f] = 1
                gsub("%", "", $1)
                printf "%-36s %6.2f ms\n", part[f], $1 / 100 * ns / 1e6 / n
            }
        }'
[ -n "$out" ] || rm -f "$data"
