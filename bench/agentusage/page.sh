#!/bin/sh
# Writes an agent folder of SIZE (default 1G) with make_logs.py and runs the usage page's
# benchmark over it: first frame and the cost of the page showing with nothing new.
#   bench/agentusage/page.sh [SIZE] [BUILD_DIR]
set -eu
SIZE=${1:-1G}
BUILD=${2:-build}
HERE=$(dirname "$0")
WORK=$(mktemp -d /tmp/agentusage-page-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
python3 "$HERE/make_logs.py" "$WORK/.claude" --bytes "$SIZE" --days 25
sync
"$BUILD/bin/tindral-agentusage-page-bench" "$WORK"
