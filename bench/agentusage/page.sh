#!/bin/sh
# Writes an agent folder of SIZE (default 1G) with make_logs.py and runs the usage page's
# benchmark over it: first frame and the cost of the page showing with nothing new.
#   [LIVE=1] bench/agentusage/page.sh [SIZE] [BUILD_DIR]
set -eu
SIZE=${1:-1G}
BUILD=${2:-build}
HERE=$(dirname "$0")
WORK=$(mktemp -d /tmp/agentusage-page-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
# The newest logs ten minutes old: the agent idle, as a page with nothing new shows it. (Written
# as of now, whether the live chip still pulsed when the minute began hung on how long the
# writing and the first scan took; LIVE=1 keeps that, for the chip's own cost.)
if [ "${LIVE:-0}" = 1 ]; then
    NOW=$(date -u +%Y-%m-%dT%H:%M:%S+00:00)
else
    NOW=$(date -u -d '-10 min' +%Y-%m-%dT%H:%M:%S+00:00)
fi
python3 "$HERE/make_logs.py" "$WORK/.claude" --bytes "$SIZE" --days 25 --now "$NOW"
sync
"$BUILD/bin/tindral-agentusage-page-bench" "$WORK"
