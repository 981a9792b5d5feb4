#!/usr/bin/env bash
# The clipboard page over a settled user's long history: bench/fixtures/settled_user.py writes
# the history at 5,000 entries (scale 2.5: 500 of them pictures), then tindral-clipboard-bench
# opens the page over it as the panel does and prints its first frame (want under 100 ms),
# the main thread's processor time and the memory it took.
#   bench/clipboard-page.sh [path/to/tindral-clipboard-bench] [scale, default 2.5]
set -euo pipefail
program="${1:-build/bin/tindral-clipboard-bench}"
scale="${2:-2.5}"
[ -x "$program" ] || { echo "no program at $program (run make first)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$(dirname "$0")/fixtures/settled_user.py" --scale "$scale" --only clipboard --data "$work/data" \
    --config "$work/config" >/dev/null
"$program" --history "$work/data/Tindral/Clipboard"
